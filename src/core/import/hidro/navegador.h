#pragma once
// What the Hidro browser shows, kept apart from any window: its texts, the
// groups of a station's measurements, the situation and consistency of a
// profile, the formatted values of the measurement list.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/hidro/hidrodb.h"

namespace tarvo::import::hidro {

// ------------------------------------------------------------------ menus and dialogs
inline constexpr const char* kMenuHidro = "Hidro (*.mdb)";
inline constexpr const char* kMenuTabelaRios = "Tabela de rios (Hidro)";
inline constexpr const char* kFiltroMedicoes = "Arquivos Hidro|*.mdb";
inline constexpr const char* kTituloMedicoes = "Importação de resumo de medições";
inline constexpr const char* kFiltroSecao = "Arquivos de seção da Hidrologia|*.mdb";
inline constexpr const char* kTituloSecao = "Importação de arquivo de medições";
inline constexpr const char* kFiltroRios = "Arquivos Hidro|*.mdb";
inline constexpr const char* kTituloRios = "Importação de tabela de rios";

// ------------------------------------------------------------------ browser
inline constexpr int kLarguraNavegador = 769;
inline constexpr int kAlturaNavegador = 442;
inline constexpr int kLarguraListaEstacoes = 424;
inline constexpr int kAlturaPainelEstacao = 25;
inline constexpr int kAlturaListaGrupos = 105;
inline constexpr int kAlturaListaPerfis = 105;

struct ColunaLista {
    const char* titulo;
    int largura;  // pixels; 0 hides the column, -1 takes what is left
    enum Alinhamento { Esquerda, Centro, Direita } alinhamento = Esquerda;
};

// lstEstacoes: code, station, river, river code (hidden), profiles (hidden).
inline const ColunaLista kColunasEstacoes[] = {
    {"Código", 72}, {"Nome da estação", 168}, {"Rio", 161}, {"Codigo do rio", 0}, {"", 0}};
// lstMedidasHidro: the groups.
inline const ColunaLista kColunasGrupos[] = {{"Situacao", 90}, {"Consistencia", 90}, {"#med", -1}};
// lstMedidas: the measurements of the group (AcertaColunas).
inline const ColunaLista kColunasMedidas[] = {
    {"Num", 40},
    {"Data", 72, ColunaLista::Centro},
    {"Cota", 50},
    {"Vazao", 50, ColunaLista::Direita},
    {"Area", 50, ColunaLista::Direita},
    {"Velocidade", 50, ColunaLista::Direita}};
// lstPerfis: the profiles.
inline const ColunaLista kColunasPerfis[] = {
    {"Situacao", 90}, {"Consistencia", 90}, {"Data", 72}, {"Lev", 30}, {"#pto", 30}};

inline constexpr const char* kPaginaMedicoes = "Medicoes";
inline constexpr const char* kPaginaSecao = "Secao transversal";
inline constexpr const char* kBotaoImportarMedicoes = "   Importar medicoes";
inline constexpr const char* kBotaoImportarSecao = "   Importar secao";
inline constexpr const char* kSemEstacaoSelecionada = "    Sem estacao selecionada";

// "   " + code + " " + name: the panel over the pages once a station is chosen.
std::string textoPainelEstacao(int64_t codigo, const std::string& nome);

// ------------------------------------------------------------------ groups
enum class Situacao { Novo, Permanente, Importado };
enum class Consistencia { Bruto, Consistido };

const char* nomeSituacao(Situacao s);
const char* nomeConsistencia(Consistencia c);
// "Novo", "Permanente", "Importado" / "Bruto", "Consistido"; nothing otherwise.
std::optional<Situacao> situacaoDoNome(const std::string& nome);
std::optional<Consistencia> consistenciaDoNome(const std::string& nome);

// The parameters of ado_medicaoHidro for a group.
struct ParametrosGrupo {
    int importado = 0;
    int temporario = 0;
    int nivelConsistencia = 1;
};
ParametrosGrupo parametrosDoGrupo(Situacao s, Consistencia c);

struct GrupoMedicoes {
    Situacao situacao;
    Consistencia consistencia;
    int64_t total = 0;
};

// The group rows of a station: one per count above 0, in the order Novo,
// Permanente, Importado, each Bruto before Consistido.
std::vector<GrupoMedicoes> gruposDaEstacao(const TotaisMedicoes& t);

// ------------------------------------------------------------------ profiles
// "Importado" when Importado is 1, else "Novo" when Temporario is not 0,
// else "Permanente".
std::string situacaoPerfil(const PerfilHidro& p);
// "Bruto" when NivelConsistencia is 1, else "Consistido".
std::string consistenciaPerfil(const PerfilHidro& p);

// ------------------------------------------------------------------ values
// A value in fixed notation with 2 decimals after rounding to 7 significant
// digits; beyond 7 integer digits, in exponent form ("1.234568E+008"). The
// decimal separator is given (the machine's, for the window). Empty for NULL.
std::string formatoFixo7(std::optional<double> v, char separador = '.');
// VazaoFormatado, AreaFormatado, VelocidadeFormatado of a measurement.
std::string vazaoFormatado(const MedicaoHidro& m, char separador = '.');
std::string areaFormatado(const MedicaoHidro& m, char separador = '.');
std::string velocidadeFormatado(const MedicaoHidro& m, char separador = '.');

// Grid spacing of a chart axis: one fifth of its range.
double espacamentoGrade(double minimo, double maximo);

} // namespace tarvo::import::hidro
