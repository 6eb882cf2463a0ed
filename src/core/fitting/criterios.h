#pragma once
// The texts that select a segment's measurements and leave points out of the
// calculations: the condition fragments of the criteria dialog, the condition
// of a segment built from them, the exclusion criteria and the SQL lines they
// add to a query, and the fixed-width value text of a mandatory point.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/sqlite.h"

namespace tarvo::fitting {

// ---- condition fragments of a segment's bounds (each selects real
// measurements only). Numbers are written in the shortest decimal form with a
// point; dates are typed day first and written month first.
std::string FragmentoPeriodoInicio(const std::string& dataDigitada);  // "data >= '12/25/1999' ..."
std::string FragmentoPeriodoFim(const std::string& dataDigitada);
std::string FragmentoCotaInicio(double cota);
std::string FragmentoCotaFim(double cota);
std::string FragmentoVazaoInicio(double vazao);
std::string FragmentoVazaoFim(double vazao);
// "dd/mm/yyyy" → "mm/dd/yyyy" by character positions.
std::string DataMesPrimeiro(const std::string& dataDigitada);

// The condition of segment k of a station from its fragments, in order:
// one text line "(" + F + ") or (" + M + ")" where F and M are line lists
// joined with CR LF after each line. Without fragments F selects every real
// measurement of the station.
std::vector<std::string> MontarCriterios(const std::vector<std::string>& fragmentos,
                                         long long idEstacao, int k);

// Lines of a condition joined as a text: each line followed by CR LF.
std::string ComoTexto(const std::vector<std::string>& linhas);

// ---- exclusion criteria
enum TipoExclusao : int {
    ExclPeriodo = 0,
    ExclCota = 1,
    ExclVazao = 2,
    ExclArea = 3,
    ExclMedicoes = 4,
    ExclVelocidade = 5
};

// "Período", "Cota", "Vazão", "Área", "Medições", "Velocidade".
const char* NomeTipoExclusao(int tipo);

// One criterion: measurements whose value lies in the closed range
// [Inferior, Superior] are left out (so do those whose value is empty). The
// bounds are texts as entered: dates dd/mm/yyyy, numbers with a point.
struct CriterioExclusao {
    int Tipo = ExclPeriodo;
    std::string Inferior;
    std::string Superior;
};

// Checks a criterion's bounds; the Portuguese message of the first problem,
// empty when valid ("Data inválida!" for a period with a bad date).
std::string ValidarCriterioExclusao(const CriterioExclusao& c);

// SQL lines added to a query over medida, with their named parameters.
struct LinhasSql {
    using Valor = std::variant<double, std::string>;
    std::vector<std::string> Linhas;
    std::vector<std::pair<std::string, Valor>> Parametros;  // names with ':'
    // Binds every parameter to a statement prepared from a text holding the lines.
    void bind(db::Statement& st) const;
    std::string texto() const;  // the lines, each followed by CR LF
};

// The lines of all criteria, in order: criterion i (1-based) adds
// "and (medida.cota<:c1i or medida.cota>:c2i)" and so on. Date parameters are
// bound as ISO text. A criterion with bounds that do not convert raises a
// tarvo::Error naming it.
LinhasSql FormatQuery(const std::vector<CriterioExclusao>& criterios);

// ---- mandatory points
struct PontoObrigatorio {
    double Cota = 0;   // cm
    double Vazao = 0;  // m3/s
    int Peso = 0;      // number of identical rows, at least 2
};

// The 23-character value text: stage "0000000.00", discharge "0000000.00",
// weight "000". And back (nothing when it does not split into three numbers).
std::string TextoPontoObrigatorio(const PontoObrigatorio& p);
std::optional<PontoObrigatorio> LerTextoPontoObrigatorio(const std::string& texto);

// Message when a mandatory point cannot be written, empty when valid: the
// weight must exceed 1 ("Peso do ponto deve ser maior que 1!") and stage and
// discharge fit the fixed-width text.
std::string ValidarPontoObrigatorio(const PontoObrigatorio& p);

} // namespace tarvo::fitting
