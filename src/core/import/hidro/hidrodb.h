#pragma once
// A Hidro database (the MS Access file of the national hydrological database
// system), read once into an in-memory SQLite database so that the browser's
// and the imports' queries run there with their own meaning.
//
// Only the five tables the program relies on are copied, and of each only
// the declared fields (names matched without regard to case). The file is
// never written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
#include "db/sqlite.h"

namespace tarvo::import::hidro {

// ------------------------------------------------------------------ schema

// What a declared field must hold when the program uses its value.
enum class Uso { Nenhum, Numero, Data, Texto };

struct CampoHidro {
    const char* nome;
    const char* tipoSql;  // affinity of the copy: INTEGER, REAL or TEXT
    Uso uso;
};

struct TabelaHidro {
    const char* nome;
    std::vector<CampoHidro> campos;
};

// The five tables and their declared fields, in the order they are checked.
const std::vector<TabelaHidro>& esquemaHidro();

// ------------------------------------------------------------------ rows

// One row of the station list ado_estacaoHidro.
struct EstacaoHidro {
    int64_t codigo = 0;
    std::string nome;
    std::optional<int64_t> RioCodigo;
    std::string NomeRio;           // empty when the river is not in Rio
    bool rioDefinido = true;       // the river code is found in Rio
    int64_t TotalMedicoes = 0;     // measurements that are not duplicates
    int64_t TotalPontosSecao = 0;  // profiles of the station (every one)
    // Icon of the station in the list: 2 with profiles, 1 without.
    int icone() const { return TotalPontosSecao != 0 ? 2 : 1; }
};

// The six group counts of one station (ado_totalMedicoes).
struct TotaisMedicoes {
    int64_t TotalNovoBruto = 0;
    int64_t TotalNovoConsistido = 0;
    int64_t TotalPermanenteBruto = 0;
    int64_t TotalPermanenteConsistido = 0;
    int64_t TotalImportadoBruto = 0;
    int64_t TotalImportadoConsistido = 0;
};

// One row of ResumoDescarga (ado_medicaoHidro).
struct MedicaoHidro {
    std::optional<int64_t> RegistroID, Importado, Temporario, Removido, ImportadoRepetido;
    std::optional<int64_t> EstacaoCodigo, NivelConsistencia;
    std::optional<Date> Data;
    std::optional<double> Hora;  // time of day, continuous days (fraction)
    std::optional<double> NumMedicao;
    std::optional<double> Cota, Vazao, AreaMolhada, Largura, VelMedia, Profundidade;
};

// One row of PerfilTransversal with its number of verticals (ado_perfisHidro).
struct PerfilHidro {
    std::optional<int64_t> RegistroID, Importado, Temporario, Removido, ImportadoRepetido;
    std::optional<int64_t> EstacaoCodigo, NivelConsistencia;
    std::optional<Date> Data;
    std::optional<double> Hora;
    std::optional<double> NumLevantamento;
    std::optional<double> TipoSecao, NumVerticais, DistanciaPIPF, EixoXDistMaxima,
        EixoXDistMinima, EixoYCotaMaxima, EixoYCotaMinima, ElmGeomPassoCota;
    std::optional<std::string> Observacoes;
    int64_t TotPontos = 0;
};

// One vertical of a profile (verticaisDoPerfil).
struct VerticalHidro {
    std::optional<int64_t> RegistroID;
    std::optional<double> Distancia;
    std::optional<double> Cota;
};

// One row of the Hidro river table (ado_rioHidro), in stored order.
struct RioHidro {
    std::optional<int64_t> Codigo;
    std::string Nome;
};

// Column lists and readers of the rows above, for queries of other callers
// on ArquivoHidro::db() (columns in the order of the lists, from `primeira`).
extern const char* const kColunasMedicaoHidro;  // ResumoDescarga
MedicaoHidro lerMedicaoHidro(const db::Statement& st, int primeira = 0);
extern const char* const kColunasPerfilHidro;   // PerfilTransversal (TotPontos left 0)
PerfilHidro lerPerfilHidro(const db::Statement& st, int primeira = 0);
// RegistroID, Distancia, Cota
VerticalHidro lerVerticalHidro(const db::Statement& st, int primeira = 0);

// ------------------------------------------------------------------ file

class ArquivoHidro {
public:
    // Reads the file. Throws tarvo::Error with a Portuguese message naming the
    // file and what is missing or wrong (not a Jet database, a table or field
    // absent, a used field of the wrong kind).
    static ArquivoHidro abrir(const std::string& arquivo);

    const std::string& arquivo() const { return arquivo_; }
    int versaoJet() const { return versao_; }
    // The in-memory copy: tables Estacao, Rio, ResumoDescarga,
    // PerfilTransversal and PerfilTransversalVert with the declared fields
    // plus "_ordem", the row's position in the file. Date/Time fields hold
    // continuous day counts (see diasContinuos).
    db::Database& db() { return db_; }

    // The stations offered: at least one measurement that is not a duplicate.
    // A station whose river is not in Rio (or has no river code) is offered
    // too, with rioDefinido false. Ordered by code.
    std::vector<EstacaoHidro> ado_estacaoHidro();
    // The six counts of one station (zeros when the code is not in Estacao).
    TotaisMedicoes ado_totalMedicoes(int64_t est);
    // The measurements of one group, by measurement number.
    std::vector<MedicaoHidro> ado_medicaoHidro(int64_t est, int importado, int temporario,
                                               int nivelConsistencia);
    // The profiles of a station that are not removed, not duplicates and have
    // verticals, by date.
    std::vector<PerfilHidro> ado_perfisHidro(int64_t est);
    // The verticals of one profile (one survey: its record), by distance;
    // verticals at the same distance keep their order in the file. A survey
    // number alone does not name a profile: the raw and the consisted copies
    // of a survey share it.
    std::vector<VerticalHidro> verticaisDoPerfil(int64_t registroId);
    // A profile by record id, with its number of verticals.
    std::optional<PerfilHidro> perfil(int64_t registroId);
    // The whole river table in stored order.
    std::vector<RioHidro> ado_rioHidro();

    // A station of the Estacao table by code (first in stored order).
    std::optional<EstacaoHidro> estacao(int64_t codigo);
    // The name of the river of a code in Rio, when there is one.
    std::optional<std::string> nomeRio(int64_t codigo);

private:
    ArquivoHidro() = default;
    std::string arquivo_;
    int versao_ = 0;
    db::Database db_;
};

} // namespace tarvo::import::hidro
