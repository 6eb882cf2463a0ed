#pragma once
// HidroWeb downloads into a station: the file as downloaded (a CSV table, a
// zip of one, or the "Medicoes_convencionais.zip" bundle of inner zips) is
// read whole, previewed, and imported in one transaction.
//
// For a window:
//   auto r = resumoHidroWeb(arquivo);          // what the file holds (preview)
//   OpcoesHidroWeb o; o.nivel = 2; o.levantamento = 3; ...
//   HooksHidroWeb h; h.progress = ...; h.confirmaPlano = ...;
//   auto res = importaHidroWeb(dm, arquivo, o, h);
// Both throw tarvo::Error with a Portuguese message naming the file (and the
// file inside the zip), the line and the column of the first fault; nothing
// is written then.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "curves/oficial.h"
#include "db/datamodule.h"
#include "import/hidroweb/planomedicoes.h"
#include "import/hidroweb/tabela.h"

namespace tarvo::import::hidroweb {

// ------------------------------------------------------------------ reading

// The tables found in a download (each at most once).
struct ConteudoHidroWeb {
    std::string arquivo;
    int64_t codigo = 0;                        // the station of every table
    std::optional<ConteudoTabela> medicoes;    // ResumoDescarga
    std::optional<ConteudoTabela> perfis;      // PerfilTransversal
    std::optional<ConteudoTabela> curvas;      // curvadescarga
    std::vector<std::string> ignorados;        // other files of a zip (daily stages...)
};

// Percent (0..100) of the bytes read, called when it changes.
using Progresso = std::function<void(int percent)>;

// Reads a file: a CSV table, or a zip (nested zips too). A loose CSV must be
// one of our three tables; in a zip other tables are skipped, but a zip with
// none of ours is refused.
ConteudoHidroWeb lerHidroWeb(const std::string& arquivo, const Progresso& progresso = {});
// The same from the bytes of a file; `nome` names it in the messages.
ConteudoHidroWeb lerHidroWebBytes(const std::string& bytes, const std::string& nome,
                                  const Progresso& progresso = {});

// ------------------------------------------------------------------ preview

struct ResumoNivel {
    int nivel = 0;                  // 1 bruto, 2 consistido
    long linhas = 0;                // rows of the level
    long importaveis = 0;           // gaugings that would be imported
    long puladas = 0, renumeradas = 0;
    std::optional<Date> primeira, ultima; // dates of the importable ones
};

struct ResumoLevantamento {
    int posicao = 0;                // 1-based, in file order (the --survey number)
    long linha = 0;
    Date data;
    int nivel = 0;
    std::optional<int32_t> numero;  // NumLevantamento
    std::optional<int> tipoSecao;   // 1 régua, 2 medição
    size_t verticais = 0;
    std::optional<double> largura;  // DistanciaPIPF, m (or the span of the distances)
};

struct ResumoHidroWeb {
    std::string arquivo;
    int64_t codigo = 0;
    std::vector<std::string> tabelas;       // files read, with the table each holds
    std::vector<std::string> ignorados;
    bool temMedicoes = false, temPerfis = false, temCurvas = false;
    std::vector<ResumoNivel> medicoes;      // levels 1 and 2 when the table is there
    std::vector<ResumoLevantamento> levantamentos;
    std::vector<curves::CurvaOficial> curvas; // file order, estacao 0
};

ResumoHidroWeb resumoHidroWeb(const ConteudoHidroWeb& c);
ResumoHidroWeb resumoHidroWeb(const std::string& arquivo, const Progresso& progresso = {});

// ------------------------------------------------------------------ import

struct OpcoesHidroWeb {
    int nivel = 2;                          // level of the gaugings (1 bruto, 2 consistido)
    bool medicoes = true;                   // import the gaugings
    std::optional<int> levantamento;        // survey (1-based, file order) for the cross-section
    bool curvas = true;                     // import the official curves (every level found)
    bool criarEstacao = false;              // create the station when its code is unknown
    std::string nomeEstacao;                // its name (default "Estação código N")
    std::optional<double> rioEstacao;       // its river (IdRio); none: a station without river
    bool simulacao = false;                 // read and report, write nothing
};

struct HooksHidroWeb {
    Progresso progress;
    // Shown the plan of the gaugings (the same as the other measurement
    // imports') before anything is written; false stops the import with
    // nothing changed (result marked cancelled). Not called when the gaugings
    // are left out or the file has none.
    std::function<bool(const PlanoImportacao&)> confirmaPlano;
};

struct ResultadoHidroWeb {
    int64_t codigo = 0;
    int64_t idEstacao = 0;                  // 0 in a simulation of a new station
    bool estacaoCriada = false;             // created (or, in a simulation, would be)
    bool cancelado = false;
    bool simulacao = false;
    std::optional<PlanoMedicoes> medicoes;  // when gaugings were asked for and the file has them
    bool medicoesGravadas = false;          // the station's gaugings were replaced
    std::optional<ResumoLevantamento> levantamento;
    long pontos = 0;                        // cross-section points written
    long curvas = 0;                        // official curve segments written
    std::vector<int> niveisCurvas;          // levels whose curves were replaced
    std::string mensagem;                   // summary in Portuguese
};

// Replaces, in one transaction: the station's measurements with the plan's
// gaugings (when it has any), its cross-section with the chosen survey's
// verticals in distance order, and its official curves of each level the file
// has. Parts the file lacks or the options leave out are not touched.
ResultadoHidroWeb importaHidroWeb(db::TDM& dm, const std::string& arquivo,
                                  const OpcoesHidroWeb& opcoes, const HooksHidroWeb& hooks = {});
ResultadoHidroWeb importaHidroWeb(db::TDM& dm, const ConteudoHidroWeb& conteudo,
                                  const OpcoesHidroWeb& opcoes, const HooksHidroWeb& hooks = {});

// The survey's verticals in distance order (stable for equal distances).
std::vector<Vertical> verticaisOrdenadas(const Levantamento& l);
// A read curve segment as stored.
curves::CurvaOficial curvaOficial(const Curva& c);

} // namespace tarvo::import::hidroweb
