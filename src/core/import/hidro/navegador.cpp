/*
 * Turns Hidro database values into the browser's texts and back. Enum values become display names,
 * and names become enum values by comparing against those same display names, so renaming one
 * changes both directions. A group's situation and consistency become query parameters, a
 * station's totals become its nonzero group rows, and a profile's flags become its labels.
 * Measurement values are formatted as fixed two-decimal text. The functions share no state and can
 * be called in any order.
 */
#include "import/hidro/navegador.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tarvo::import::hidro {

std::string textoPainelEstacao(int64_t codigo, const std::string& nome) {
    return "   " + std::to_string(codigo) + " " + nome;
}

const char* nomeSituacao(Situacao s) {
    switch (s) {
    case Situacao::Novo: return "Novo";
    case Situacao::Permanente: return "Permanente";
    case Situacao::Importado: return "Importado";
    }
    // Reached only for a value outside the three enumerators; the empty name it gives never
    // matches in situacaoDoNome.
    return "";
}

const char* nomeConsistencia(Consistencia c) {
    return c == Consistencia::Bruto ? "Bruto" : "Consistido";
}

std::optional<Situacao> situacaoDoNome(const std::string& n) {
    for (auto s : {Situacao::Novo, Situacao::Permanente, Situacao::Importado})
        if (n == nomeSituacao(s)) return s;
    return std::nullopt;
}

std::optional<Consistencia> consistenciaDoNome(const std::string& n) {
    for (auto c : {Consistencia::Bruto, Consistencia::Consistido})
        if (n == nomeConsistencia(c)) return c;
    return std::nullopt;
}

// Importado sets importado to 1 and Novo sets temporario to 1, while Permanente leaves both 0;
// situacaoPerfil reads the same flags back the other way.
ParametrosGrupo parametrosDoGrupo(Situacao s, Consistencia c) {
    ParametrosGrupo p;
    switch (s) {
    case Situacao::Importado: p.importado = 1; p.temporario = 0; break;
    case Situacao::Permanente: p.importado = 0; p.temporario = 0; break;
    case Situacao::Novo: p.importado = 0; p.temporario = 1; break;
    }
    // Bruto is 1 and Consistido is 2, matching consistenciaPerfil, which reads 1 as Bruto and
    // anything else, including a missing level, as Consistido.
    p.nivelConsistencia = c == Consistencia::Bruto ? 1 : 2;
    return p;
}

std::vector<GrupoMedicoes> gruposDaEstacao(const TotaisMedicoes& t) {
    const GrupoMedicoes todos[] = {
        {Situacao::Novo, Consistencia::Bruto, t.TotalNovoBruto},
        {Situacao::Novo, Consistencia::Consistido, t.TotalNovoConsistido},
        {Situacao::Permanente, Consistencia::Bruto, t.TotalPermanenteBruto},
        {Situacao::Permanente, Consistencia::Consistido, t.TotalPermanenteConsistido},
        {Situacao::Importado, Consistencia::Bruto, t.TotalImportadoBruto},
        {Situacao::Importado, Consistencia::Consistido, t.TotalImportadoConsistido}};
    std::vector<GrupoMedicoes> r;
    for (auto& g : todos)
        if (g.total > 0) r.push_back(g);
    return r;
}

std::string situacaoPerfil(const PerfilHidro& p) {
    // Importado wins over Temporario, and a missing Importado counts as not imported.
    if (p.Importado && *p.Importado == 1) return "Importado";
    if (p.Temporario.value_or(0) != 0) return "Novo";
    return "Permanente";
}

std::string consistenciaPerfil(const PerfilHidro& p) {
    return p.NivelConsistencia && *p.NivelConsistencia == 1 ? "Bruto" : "Consistido";
}

std::string formatoFixo7(std::optional<double> v, char sep) {
    if (!v || !std::isfinite(*v)) return {};
    double x = *v;
    bool neg = x < 0;
    if (neg) x = -x;
    // Seven significant digits, correctly rounded from the binary value.
    char buf[64];
    // Precision 6 in scientific form gives seven significant digits, e.g. 1234.5678 becomes
    // "1.234568e+03".
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 6);
    std::string s(buf, p);  // d.dddddde+XX
    size_t e = s.find('e');
    int expo = std::atoi(s.c_str() + e + 1);
    // Dropping the point leaves the mantissa as an integer: "1234568" gives n = 1234568, with expo
    // = 3.
    std::string digitos = s.substr(0, 1) + s.substr(2, e - 2);
    long long n = std::atoll(digitos.c_str());
    // Only a zero value gives n == 0, since the leading mantissa digit is otherwise nonzero;
    // negative zero also gives an unsigned "0.00".
    if (n == 0) return std::string("0") + sep + "00";
    // expo + 1 is the count of integer digits; from 8 on, exponent form is used, e.g. 123456789
    // gives "1.234568E+008", with the exponent padded to three digits.
    if (expo + 1 > 7) {
        std::string ex = std::to_string(expo);
        while (ex.size() < 3) ex.insert(ex.begin(), '0');
        return (neg ? "-" : "") + digitos.substr(0, 1) + sep + digitos.substr(1) + "E+" + ex;
    }
    // value = n * 10^(expo-6); hundredths = n * 10^(expo-4), rounded half up.
    long long centesimos;
    // Example: 1234.5678 has k = -1, so d = 10 and centesimos = (1234568 + 5) / 10 = 123457,
    // printed as "1234.57"; with seven integer digits (expo 6), k = 2 and n is scaled up by 100.
    int k = expo - 4;
    if (k >= 0) {
        centesimos = n;
        for (int i = 0; i < k; ++i) centesimos *= 10;
    } else if (-k > 7) {
        centesimos = 0;
    } else {
        long long d = 1;
        for (int i = 0; i < -k; ++i) d *= 10;
        // Rounding is half up on the magnitude, so -0.005 becomes "-0.01".
        centesimos = (n + d / 2) / d;
    }
    std::string r = std::to_string(centesimos / 100);
    std::string c = std::to_string(centesimos % 100);
    // A single-digit remainder is padded, so 5 hundredths prints as "05".
    if (c.size() < 2) c.insert(c.begin(), '0');
    r += sep;
    r += c;
    // The sign is added only to a nonzero rounded result, so -0.001 prints as "0.00", not "-0.00".
    if (neg && centesimos != 0) r.insert(r.begin(), '-');
    return r;
}

std::string vazaoFormatado(const MedicaoHidro& m, char sep) { return formatoFixo7(m.Vazao, sep); }
std::string areaFormatado(const MedicaoHidro& m, char sep) {
    return formatoFixo7(m.AreaMolhada, sep);
}
std::string velocidadeFormatado(const MedicaoHidro& m, char sep) {
    return formatoFixo7(m.VelMedia, sep);
}

// For example, the range 0 to 10 gives lines every 2; equal ends give 0.
double espacamentoGrade(double minimo, double maximo) { return (maximo - minimo) / 5.0; }

} // namespace tarvo::import::hidro
