#pragma once
// The station data summary of an analysis: one entry per fitted segment and
// per extrapolation, in the order they were made, with what its pages show
// (validity lines, parameters, the deviation table of a segment, the 30
// points of an extrapolation) and the nodes of the parameters tree. Plain
// data: the summary window draws the entries, the workbook reads them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
#include "db/sqlite.h"
#include "fitting/diagnostico.h"
#include "fitting/extrapolacao.h"
#include "fitting/trecho.h"

namespace tarvo::curves {

// An entry keeps at most this many validity lines, each cut to this many
// characters (not bytes: accented letters count once).
inline constexpr int kMaxLinhasValidade = 21;
inline constexpr int kTamanhoLinhaValidade = 60;
// The validity of a segment fitted without bounds.
inline constexpr const char* kTodasMedicoes = "Todas as medições da estação";
inline constexpr const char* kProblemaExtrapolacao = "Problema ao gerar dados de extrapolação";

// Kinds of entries.
enum TipoEntradaResumo : int { EntradaMedida = 1, EntradaCurva = 3, EntradaExtrapolacao = 4 };

struct EntradaResumo {
    std::string Caption;          // "Potencial", "Polinomial, grau 2", "Logarítmo", ...
    int Icone = -1;               // index of the entry's icon in the window's image list
    int Tipo = EntradaCurva;
    // Curve: the segment number. Extrapolation: the number of the segment it extends.
    int Numero = 0;
    int NumValidade = 0;          // curve: number of validity lines
    int IndiceExtrapolacao = 0;   // extrapolation: its number in the analysis (from 1)
    double CotaExtrapolada = 0;   // extrapolation: stage reached, cm
    std::vector<std::string> Validade;  // curve only
    uint32_t Cor = 0;             // colour of the icon, 0x00BBGGRR
};

// The first `maxChars` characters of a UTF-8 text (never half a character).
std::string CortarTexto(const std::string& s, size_t maxChars);

// The validity lines an entry keeps: the given lines, or the single line
// "Todas as medições da estação" when there are none; each cut to 60
// characters. When there are more than 21 lines the first 20 are kept and the
// 21st says how many were left out, so the list never silently looks complete.
std::vector<std::string> LinhasValidade(const std::vector<std::string>& linhas);

// "Potencial" or "Polinomial, grau " + degree.
std::string CaptionCurva(const fitting::TTrecho& t);
// Caption of an extrapolation entry: "Logarítmo", "Stevens" or "Manning".
std::string CaptionExtrapolacao(int metodo);
// The method as the extrapolation page names it: "Logarítmico", "Stevens", "Manning".
std::string NomeMetodoExtrapolacao(int metodo);

// The entries of one analysis.
class ResumoEstacao {
public:
    // Adds the entry of segment k. Returns it.
    const EntradaResumo& AdicionarCurva(const fitting::TTrecho& t, int k,
                                        const std::vector<std::string>& validade);
    // Adds the entry of extrapolation `indice` (from 1) of segment `trecho`.
    // The stage reached is `cotaAlvo` when the caller knows it, otherwise
    // the stage of the last extrapolated point. Raises a tarvo::Error
    // ("Problema ao gerar dados de extrapolação", "Erro") when segment
    // `trecho` has no curve entry.
    const EntradaResumo& AdicionarExtrapolacao(const fitting::tExtrapolacao& e, int trecho,
                                               int indice,
                                               std::optional<double> cotaAlvo = std::nullopt);
    bool TemCurva(int trecho) const;
    // Entries of one kind, in the order they were added.
    std::vector<const EntradaResumo*> Curvas() const;
    std::vector<const EntradaResumo*> Extrapolacoes() const;
    const std::vector<EntradaResumo>& Entradas() const { return entradas_; }
    EntradaResumo& Ultima() { return entradas_.back(); }
    void Limpar() { entradas_.clear(); }

private:
    std::vector<EntradaResumo> entradas_;
};

// ---------------------------------------------------------------- pages

// Fixed number of decimals with the given decimal separator.
std::string Fixo(double v, int decimais, char separador = '.');

// One row of the page "Desvios" of a segment.
struct LinhaDesvioResumo {
    double Numero = 0;
    std::optional<Date> Data;
    double Cota = 0;
    double Vazao = 0;
    // The segment's discharge at the stage; nothing outside the curve's domain.
    std::optional<double> VazaoC;
    // (VazaoC − Vazao)/Vazao·100; nothing without VazaoC or with a zero discharge.
    std::optional<double> Desvio;
};

// Every row of the segment's data set, in its order (by number).
std::vector<LinhaDesvioResumo> DesviosTrecho(const fitting::TTrecho& t);

// The texts of one row: number, date, stage, discharge, computed discharge,
// deviation ("0.00" formats, the deviation followed by "%"; "---" where there
// is no value).
std::vector<std::string> TextosDesvio(const LinhaDesvioResumo& l, char separador = '.');

// The polynomial coefficient lines: i, two blanks, ci with 5 decimals.
std::vector<std::string> LinhasCoeficientes(const fitting::TTrecho& t, char separador = '.');

// One row of the page "Medidas extrapoladas": stage, discharge, wetted area,
// conveyance factor, each with 2 decimals.
std::vector<std::vector<std::string>> TabelaExtrapolacao(const fitting::tExtrapolacao& e,
                                                         char separador = '.');

// ---------------------------------------------------------------- parameters tree

// One distinct mandatory point of a segment with its weight.
struct PontoObrigatorioResumo {
    double Cota = 0;
    double Vazao = 0;
    int64_t Peso = 0;
};

// The mandatory points of segment k of a station, grouped by stage and discharge.
std::vector<PontoObrigatorioResumo> LerPontosObrigatorios(db::Database& db, int k,
                                                          int64_t estacao);

// A node of the parameters tree: its HTML text, item kind and value text.
struct NoParametro {
    std::string Texto;
    int Tipo = 0;
    std::string Valor;
    std::vector<NoParametro> Filhos;
};

// "<U><A href="link"><FONT color="cor">texto</FONT></A></U>"
std::string Link(const std::string& link, const std::string& cor, const std::string& texto);

// The node of segment k (to go under the root "Curvas", kind 2): its
// parameters, validity, range, when there are any, mandatory points, and,
// when there are any, the warnings of its fit (node "Avisos", kind -95, one
// child per warning, kind 95, its code as value).
NoParametro NoCurva(const fitting::TTrecho& t, int k, const std::vector<std::string>& validade,
                    const std::vector<PontoObrigatorioResumo>& obrigatorios,
                    char separador = '.', const std::vector<fitting::AvisoAjuste>& avisos = {});

// The lines of the diagnostics page of a segment: label and value texts
// ("indefinido" where a figure cannot be computed), warnings last.
std::vector<std::pair<std::string, std::string>> LinhasDiagnostico(const fitting::DiagnosticoTrecho& d,
                                                                   char separador = '.');

} // namespace tarvo::curves
