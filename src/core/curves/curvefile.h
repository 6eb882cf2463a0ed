#pragma once
// The curve file: the fitted segments of a station written as an
// initialisation file ("[ESTACAO]", "[CURVAS]", "[CURVA_1]" …, CR LF line
// ends), and the loader that restarts the analysis of the file's station and
// rebuilds every segment from its stored condition, algorithm, degree, line
// width and colour, then puts the stored parameters in place of the refitted
// ones.
//
// Numbers are written with a decimal separator given by the caller (the user's
// regional one in the windows, '.' on the command line) and never with a
// thousands separator, so the reader takes either '.' or ',' as the decimal
// separator of any number. The parameters that are read back (H0, K, M,
// R and the polynomial coefficients) are written with as many digits as they
// need to reload exactly; the descriptive keys keep two decimals. Keys added
// later go at the end of a section (after COR), so that readers of the older
// layout find every key they know where they expect it: REFINARH0 (power
// law) and POLICENTRO, POLIESCALA, POLICENTRADO0… (polynomial, the form the
// program evaluates; PARMPOLIi stay the raw-stage coefficients).
//
// The extrapolations follow the segments: "[EXTRAPOLACOES]" NEXTRAPOLACOES
// and one "[EXTRAPOLACAO_q]" each (METODO, TRECHO, COR, KMANNING and the 30
// points COTAi, VAZAOi, FATORi, AREAi, i = 1…30). A file without them loads
// as before.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fitting/analise.h"

namespace tarvo::curves {

// Messages of the curve-file commands.
namespace msg {
inline constexpr const char* kSemEstacao = "Nao ha estacao selecionada";
inline constexpr const char* kGravado = "Arquivo gravado com sucesso!";
inline constexpr const char* kSemCodigo = "Arquivo nao tem codigo de estacao definido!";
inline constexpr const char* kEstacaoInexistente = "Estacao nao existe na base de dados do Curva Tarvo";
inline constexpr const char* kCaptionErro = "Erro";
} // namespace msg

// ---- colours: a name of the table (clRed, clBtnFace, …), else "$" and eight
// upper-case hexadecimal digits.
std::string TextoCor(uint32_t cor);
// A name (any case), "$" + hexadecimal, or a decimal number.
std::optional<uint32_t> LerCor(const std::string& texto);

// ---- numbers
// d decimals after rounding to p significant digits (the descriptive keys).
std::string NumeroArquivo(double v, int decimais, int precisao, char separador);
// At least d decimals and as many more as the value needs to read back
// exactly; scientific notation ("1.5E-20") when fixed notation would be absurd.
std::string NumeroExato(double v, int decimais, char separador);
// Reads a number written with '.' or ',' as the decimal separator; nothing
// when it does not convert (a text with both, or with two separators, does not).
std::optional<double> LerNumero(const std::string& texto);

// ---- one segment as stored
struct CurvaArquivo {
    std::string Sql;      // the condition, flattened to one line
    int Tipo = 2;
    int Algoritmo = 1;
    int Grau = 0;
    std::vector<double> ParmPoli;  // polynomial: Grau + 1 coefficients on the raw stage
    // Polynomial on u = (cota − PoliCentro)/PoliEscala (keys POLICENTRO,
    // POLIESCALA, POLICENTRADOi): Grau + 1 coefficients, or none in files
    // written before them (the curve is then evaluated from ParmPoli).
    double PoliCentro = 0, PoliEscala = 0;
    std::vector<double> PoliCentrado;
    double H0 = 0, K = 0, M = 0, R = 0;  // power law
    bool RefinarH0 = false;               // power law: key REFINARH0 (0 when absent)
    int Espessura = 2;
    uint32_t Cor = 0;
};

struct ArquivoCurvas {
    std::string Codigo;   // text of ESTACAO/CODIGO
    std::vector<CurvaArquivo> Curvas;
    std::vector<fitting::tExtrapolacao> Extrapolacoes;  // as stored, Definida set
};

// A curve file read and checked against the database, ready to be applied.
struct PlanoCarga {
    std::filesystem::path Arquivo;
    ArquivoCurvas Conteudo;
    int64_t IdEstacao = 0;  // the station the file names
};

// The text of the curve file of an analysis (every segment, in order).
// Raises kSemEstacao when no station is under analysis.
std::string TextoArquivoCurvas(const fitting::Analise& a, char separador);
// Writes it, replacing any file of that name (through a temporary file), and
// marks the analysis as saved.
void SalvarCurvas(fitting::Analise& a, const std::filesystem::path& arquivo, char separador);

// Reads and checks a whole curve file (keys, numbers, colours, segment and
// extrapolation kinds) without the database. Raises a tarvo::Error naming the
// file, section, key and line of the first problem; kSemCodigo when
// ESTACAO/CODIGO is missing. Values are checked as curves/validacao.h says. A
// missing NTRECHOS loads the CURVA_n sections present from 1 on, at most 10.
ArquivoCurvas LerArquivoCurvas(const std::filesystem::path& arquivo);
// The same over a text already read; `nome` names it in the messages.
ArquivoCurvas LerTextoCurvas(std::string texto, const std::filesystem::path& nome);

// Reads the file and checks it against the database without changing
// anything: the station exists (kEstacaoInexistente), every segment condition
// is one read-only selection of table medida and runs within the time and
// memory budget (5 s for all conditions together), and every power-law h0
// lies below the lowest stage its segment will hold. The first problem is
// raised as a tarvo::Error.
PlanoCarga PlanejarCarga(db::TDM& dm, const std::filesystem::path& arquivo);

// Applies a checked file: clears the exclusion criteria, restarts the
// analysis of the file's station, rebuilds the segments with their stored
// parameters and appends the stored extrapolations; the analysis counts as
// saved. Returns the number of segments built.
int AplicarCarga(fitting::Analise& a, const PlanoCarga& plano);

// PlanejarCarga, then AplicarCarga: a refused file changes nothing.
int CarregarCurvas(fitting::Analise& a, const std::filesystem::path& arquivo);

// Callers that still name the file's separator: either one is read anyway.
inline std::optional<double> LerNumero(const std::string& texto, char) { return LerNumero(texto); }
inline ArquivoCurvas LerArquivoCurvas(const std::filesystem::path& arquivo, char) {
    return LerArquivoCurvas(arquivo);
}
inline ArquivoCurvas LerTextoCurvas(std::string texto, const std::filesystem::path& nome, char) {
    return LerTextoCurvas(std::move(texto), nome);
}
inline int CarregarCurvas(fitting::Analise& a, const std::filesystem::path& arquivo, char) {
    return CarregarCurvas(a, arquivo);
}

} // namespace tarvo::curves
