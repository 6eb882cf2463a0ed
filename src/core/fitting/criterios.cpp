/*
 * Turns the criteria a user types into SQL text and turns mandatory points into fixed-width text.
 * Segment bounds become fragments that MontarCriterios joins, and it adds the segment's own
 * mandatory-point rows with "or". Exclusion criteria become "and (…)" lines with named parameters,
 * which LinhasSql::bind fills in on a prepared statement. ValidarCriterioExclusao and FormatQuery
 * share tipoSql and valorLimite, so any criterion that passes validation also formats.
 */
#include "fitting/criterios.h"

#include <cmath>
#include <cstdio>

#include "common/date.h"
#include "common/error.h"
#include "common/numtext.h"

namespace tarvo::fitting {

namespace {
// Each bound fragment ends with this, so that a bound picks only real measurements and never
// mandatory-point rows.
const char* const kFimFragmento = " and ponto_obrigatorio = 0";
}

// Swaps day and month, so "25/12/2003" gives "12/25/2003". Parts past the end of the text come out
// empty, so "25/12" gives "12/25/".
std::string DataMesPrimeiro(const std::string& d) {
    // characters 4-5, "/", characters 1-2, "/", characters 7-10 of the typed text
    auto parte = [&](size_t pos, size_t n) { return pos < d.size() ? d.substr(pos, n) : std::string(); };
    return parte(3, 2) + "/" + parte(0, 2) + "/" + parte(6, 4);
}

std::string FragmentoPeriodoInicio(const std::string& data) {
    return "data >= '" + DataMesPrimeiro(data) + "'" + kFimFragmento;
}
std::string FragmentoPeriodoFim(const std::string& data) {
    return "data <= '" + DataMesPrimeiro(data) + "'" + kFimFragmento;
}
std::string FragmentoCotaInicio(double v) { return "cota >= " + shortest(v) + kFimFragmento; }
std::string FragmentoCotaFim(double v) { return "cota <= " + shortest(v) + kFimFragmento; }
std::string FragmentoVazaoInicio(double v) { return "vazao >= " + shortest(v) + kFimFragmento; }
std::string FragmentoVazaoFim(double v) { return "vazao <= " + shortest(v) + kFimFragmento; }

std::string ComoTexto(const std::vector<std::string>& linhas) {
    std::string s;
    for (const auto& l : linhas) {
        s += l;
        // Every line gets a CRLF, the last one too.
        s += "\r\n";
    }
    return s;
}

// With fragments {"a","b"}, station 7 and k 2, the result is "((a)\r\n and \r\n(b)\r\n) or (
// estacao = 7 and ponto_obrigatorio = 2\r\n)", as a vector with one element. With no fragments,
// the left side picks all of the station's real measurements.
std::vector<std::string> MontarCriterios(const std::vector<std::string>& fragmentos,
                                         long long idEstacao, int k) {
    std::vector<std::string> f;
    for (size_t i = 0; i < fragmentos.size(); ++i) {
        if (i > 0) f.push_back(" and ");
        f.push_back("(" + fragmentos[i] + ")");
    }
    const std::string est = std::to_string(idEstacao);
    std::vector<std::string> m{" estacao = " + est + " and ponto_obrigatorio = " + std::to_string(k)};
    if (f.empty()) f.push_back(" estacao = " + est + " and ponto_obrigatorio = 0");
    return {"(" + ComoTexto(f) + ") or (" + ComoTexto(m) + ")"};
}

// ------------------------------------------------------------ exclusion

const char* NomeTipoExclusao(int tipo) {
    // An unknown type gives an empty name.
    switch (tipo) {
    case ExclPeriodo: return "Período";
    case ExclCota: return "Cota";
    case ExclVazao: return "Vazão";
    case ExclArea: return "Área";
    case ExclMedicoes: return "Medições";
    case ExclVelocidade: return "Velocidade";
    default: return "";
    }
}

namespace {

struct TipoSql {
    const char* coluna;
    const char* prefixo;
};

// A null column marks a type with no SQL form. FormatQuery skips it and validation refuses it.
TipoSql tipoSql(int tipo) {
    switch (tipo) {
    case ExclPeriodo: return {"data", "d"};
    case ExclCota: return {"cota", "c"};
    case ExclVazao: return {"vazao", "v"};
    case ExclArea: return {"area", "a"};
    case ExclMedicoes: return {"numero", "n"};
    case ExclVelocidade: return {"velocidade", "ve"};
    default: return {nullptr, nullptr};
    }
}

std::optional<LinhasSql::Valor> valorLimite(int tipo, const std::string& texto) {
    // Dates are read in display form and sent as ISO text. Any other type is sent as a finite
    // number.
    if (tipo == ExclPeriodo) {
        auto d = Date::fromDisplay(trim(texto));
        if (!d || !d->valid()) return std::nullopt;
        return LinhasSql::Valor(d->iso());
    }
    auto v = parseNumber(texto);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return LinhasSql::Valor(*v);
}

} // namespace

std::string ValidarCriterioExclusao(const CriterioExclusao& c) {
    // An unknown type is reported before its bounds are read.
    if (!tipoSql(c.Tipo).coluna) return "Tipo de critério inválido.";
    if (!valorLimite(c.Tipo, c.Inferior) || !valorLimite(c.Tipo, c.Superior))
        return c.Tipo == ExclPeriodo ? "Data inválida!" : "Valor inválido!";
    return {};
}

void LinhasSql::bind(db::Statement& st) const {
    for (const auto& [nome, valor] : Parametros) {
        if (const double* d = std::get_if<double>(&valor))
            st.bind(nome.c_str(), *d);
        else
            st.bind(nome.c_str(), std::get<std::string>(valor));
    }
}

std::string LinhasSql::texto() const { return ComoTexto(Linhas); }

LinhasSql FormatQuery(const std::vector<CriterioExclusao>& criterios) {
    LinhasSql r;
    for (size_t n = 0; n < criterios.size(); ++n) {
        const auto& c = criterios[n];
        const auto t = tipoSql(c.Tipo);
        if (!t.coluna) continue;  // a slot not in use
        const std::string i = std::to_string(n + 1);
        auto inf = valorLimite(c.Tipo, c.Inferior);
        auto sup = valorLimite(c.Tipo, c.Superior);
        // The message quotes the first bound that failed to parse.
        if (!inf || !sup)
            throw Error("Critério de exclusão " + i + " (" + NomeTipoExclusao(c.Tipo) +
                            "): limite inválido \"" + (inf ? c.Superior : c.Inferior) + "\".",
                        "Erro");
        // Criterion 1 of type stage gets ":c11" and ":c21". The number comes from the slot, so
        // skipped slots leave gaps in the names.
        const std::string p1 = std::string(":") + t.prefixo + "1" + i;
        const std::string p2 = std::string(":") + t.prefixo + "2" + i;
        // A row is kept only when it lies outside [inferior, superior]. Rows inside the range,
        // both ends included, are excluded.
        r.Linhas.push_back(std::string("and (medida.") + t.coluna + "<" + p1 + " or medida." +
                           t.coluna + ">" + p2 + ")");
        r.Parametros.emplace_back(p1, *inf);
        r.Parametros.emplace_back(p2, *sup);
    }
    return r;
}

// ------------------------------------------------------------ mandatory points

namespace {
// -3.5 at width 10 gives "-000003.50". The sign takes one pad place. A value that rounds to "0.00"
// loses its sign. Text longer than the width is never cut.
std::string formatoLargo(double v, int largura) {
    // "0000000.00": zero padded to the width, two decimals
    std::string s = fixed(std::fabs(v), 2);
    const bool neg = v < 0 && s.find_first_not_of("0.") != std::string::npos;
    const size_t w = static_cast<size_t>(largura) - (neg ? 1 : 0);
    if (s.size() < w) s.insert(0, w - s.size(), '0');
    return neg ? "-" + s : s;
}
} // namespace

std::string TextoPontoObrigatorio(const PontoObrigatorio& p) {
    char peso[16];
    // Weights from 0 to 999 give three digits, so valid text is 23 characters long: stage,
    // discharge, weight.
    std::snprintf(peso, sizeof peso, "%03d", p.Peso);
    return formatoLargo(p.Cota, 10) + formatoLargo(p.Vazao, 10) + peso;
}

std::optional<PontoObrigatorio> LerTextoPontoObrigatorio(const std::string& t) {
    if (t.size() < 21) return std::nullopt;
    auto c = parseNumber(t.substr(0, 10));
    auto v = parseNumber(t.substr(10, 10));
    // The weight is read from character 20 to the end.
    auto w = parseInteger(t.substr(20));
    if (!c || !v || !w) return std::nullopt;
    return PontoObrigatorio{*c, *v, static_cast<int>(*w)};
}

std::string ValidarPontoObrigatorio(const PontoObrigatorio& p) {
    if (p.Peso <= 1) return "Peso do ponto deve ser maior que 1!";
    if (p.Peso > 999) return "Peso do ponto deve ser no máximo 999!";
    // A field longer than 10 characters means too many digits before the decimal point. That is 7
    // digits, or 6 when the value is negative.
    if (!std::isfinite(p.Cota) || !std::isfinite(p.Vazao) || formatoLargo(p.Cota, 10).size() > 10 ||
        formatoLargo(p.Vazao, 10).size() > 10)
        return "Cota e vazão do ponto obrigatório devem ter no máximo 7 dígitos antes da vírgula!";
    return {};
}

} // namespace tarvo::fitting
