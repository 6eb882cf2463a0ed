#pragma once
// The curve file: the fitted segments of a station written as an
// initialisation file ("[ESTACAO]", "[CURVAS]", "[CURVA_1]" …, CR LF line
// ends), and the loader that restarts the analysis of the file's station and
// rebuilds every segment from its stored condition, algorithm, degree, line
// width and colour, then puts the stored parameters in place of the refitted
// ones.
//
// Numbers follow a decimal separator given by the caller (the user's regional
// one in the windows, '.' on the command line); the file is read back with the
// separator it was written with. The parameters that are read back (H0, K, M,
// R and the polynomial coefficients) are written with as many digits as they
// need to reload exactly; the descriptive keys keep two decimals. Keys added
// later go at the end of a section (after COR), so that readers of the older
// layout find every key they know where they expect it: REFINARH0 (power
// law) and POLICENTRO, POLIESCALA, POLICENTRADO0… (polynomial, the form the
// program evaluates; PARMPOLIi stay the raw-stage coefficients).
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
// Reads a number written with the separator; nothing when it does not convert
// (a number written with another separator does not).
std::optional<double> LerNumero(const std::string& texto, char separador);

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
};

// The text of the curve file of an analysis (every segment, in order).
// Raises kSemEstacao when no station is under analysis.
std::string TextoArquivoCurvas(const fitting::Analise& a, char separador);
// Writes it, replacing any file of that name (through a temporary file).
void SalvarCurvas(const fitting::Analise& a, const std::filesystem::path& arquivo, char separador);

// Reads and checks a whole curve file without touching any analysis. Raises a
// tarvo::Error naming the file, section, key and line of the first problem;
// kSemCodigo when ESTACAO/CODIGO is missing. A missing NTRECHOS loads the
// CURVA_n sections present from 1 on, at most 10.
// Values are checked as curves/validacao.h says.
ArquivoCurvas LerArquivoCurvas(const std::filesystem::path& arquivo, char separador);
// The same over a text already read; `nome` names it in the messages.
ArquivoCurvas LerTextoCurvas(std::string texto, const std::filesystem::path& nome, char separador);

// Loads a curve file into an analysis: finds the station of the file
// (kEstacaoInexistente when it is not in the database), checks every segment
// condition (read-only, one statement), then clears the exclusion criteria,
// restarts the analysis of that station and rebuilds the segments. Nothing is
// changed when the file or a condition is refused. Returns the number of
// segments built.
int CarregarCurvas(fitting::Analise& a, const std::filesystem::path& arquivo, char separador);

} // namespace tarvo::curves
