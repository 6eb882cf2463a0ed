/*
 * Writes and reads the curve files of a rating analysis: INI text with an ESTACAO section,
 * numbered CURVA_n segment sections and numbered EXTRAPOLACAO_n sections. Writing fills an IniFile
 * from the Analise and hands its text to GravarArquivo. Reading goes through Leitor, which parses
 * once and turns each missing or malformed key into an Error naming the file, section, key and
 * line. Loading takes two calls: PlanejarCarga validates the file and runs each stored condition
 * against the database, then AplicarCarga rebuilds the analysis from that plan.
 */
#include "curves/curvefile.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <sqlite3.h>

#include "common/error.h"
#include "common/gravacao.h"
#include "common/inifile.h"
#include "common/numtext.h"
#include "fitting/formato.h"
#include "curves/validacao.h"
#include "fitting/leitura.h"

namespace tarvo::curves {

using fitting::Analise;
using fitting::TTrecho;

// ------------------------------------------------------------ colours

namespace {

struct NomeCor {
    const char* nome;
    uint32_t valor;
};

constexpr NomeCor kCores[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},  {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},   {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clScrollBar", 0x80000000}, {"clBackground", 0x80000001}, {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003}, {"clMenu", 0x80000004}, {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006}, {"clMenuText", 0x80000007}, {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009}, {"clActiveBorder", 0x8000000A}, {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C}, {"clHighlight", 0x8000000D}, {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F}, {"clBtnShadow", 0x80000010}, {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012}, {"clInactiveCaptionText", 0x80000013}, {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015}, {"cl3DLight", 0x80000016}, {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},
};

} // namespace

// Names are looked up first, so a value in the table always writes as its name. Any other value is
// written as "$" and eight upper-case hex digits, which LerCor reads back.
std::string TextoCor(uint32_t cor) {
    for (const auto& c : kCores)
        if (c.valor == cor) return c.nome;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", cor);
    return buf;
}

std::optional<uint32_t> LerCor(const std::string& texto) {
    const std::string_view t = trim(texto);
    if (t.empty()) return std::nullopt;
    for (const auto& c : kCores)
        if (equalsNoCase(t, c.nome)) return c.valor;
    long long v = 0;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    std::from_chars_result r{};
    // After "$" the rest is read as base-16 digits. Any other text is decimal with an optional
    // leading '-'.
    if (t[0] == '$') {
        if (t.size() == 1) return std::nullopt;
        r = std::from_chars(b + 1, e, v, 16);
    } else {
        const bool neg = t[0] == '-';
        // The sign is skipped for parsing and applied afterwards, so "-1" parses as 1 and then
        // becomes -1.
        r = std::from_chars(b + (neg ? 1 : 0), e, v, 10);
        if (neg) v = -v;
    }
    if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
    // Values from INT32_MIN to UINT32_MAX pass. A negative value wraps in the cast, so "-1" gives
    // $FFFFFFFF.
    if (v < INT32_MIN || v > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(v);
}

// ------------------------------------------------------------ numbers

std::string NumeroArquivo(double v, int decimais, int precisao, char separador) {
    // Forwards to fitting::FormatarFixo, which takes the precision before the decimals.
    return fitting::FormatarFixo(v, precisao, decimais, separador);
}

// Writes at least `decimais` decimals, but never fewer digits than the double needs to read back
// the same. For 1234.5678 the scientific text is "1.2345678e+03", with eight digits and exponent
// 3, so 8-1-3 = 4 decimals replace the 2 and give "1234.5678". For 0.1 one decimal is needed,
// widened to "0.10".
std::string NumeroExato(double v, int decimais, char separador) {
    std::string s;
    char buf[512];
    if (!std::isfinite(v)) {
        s = std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF");
    } else if (v == 0) {
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, 0.0, std::chars_format::fixed, decimais);
        s.assign(buf, p);
    } else {
        // Shortest digits that read back to v, and their decimal exponent.
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        std::string sci(buf, p);
        const auto posE = sci.find('e');
        const int exp10 = std::atoi(sci.c_str() + posE + 1);
        std::string mant = sci.substr(0, posE);
        size_t digitos = 0;
        for (char c : mant)
            if (c >= '0' && c <= '9') ++digitos;
        // Exponents from -6 to 15 are written in fixed form. Outside that range the shortest
        // mantissa is kept with an exponent of at least two digits, so 1.5e-07 becomes "1.5E-07"
        // and 1e20 becomes "1E+20".
        if (exp10 >= -6 && exp10 < 16) {
            const int precisos = std::max(0, static_cast<int>(digitos) - 1 - exp10);
            auto [q, ec2] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                                          std::max(decimais, precisos));
            s.assign(buf, q);
        } else {
            char ex[16];
            std::snprintf(ex, sizeof ex, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
            s = mant + ex;
        }
    }
    // The separator also replaces the point inside the exponent form's mantissa.
    if (separador != '.')
        for (auto& c : s)
            if (c == '.') c = separador;
    return s;
}

std::optional<double> LerNumero(const std::string& texto) {
    // Either decimal separator is accepted. A single comma with no point becomes a point, so
    // "3,25" reads as 3.25, while "1,000.5" and "1,2,3" are rejected.
    std::string t(trim(texto));
    const auto virgula = t.find(',');
    if (virgula != std::string::npos) {
        if (t.find('.') != std::string::npos || t.find(',', virgula + 1) != std::string::npos)
            return std::nullopt;
        t[virgula] = '.';
    }
    auto v = parseNumber(t);
    // from_chars accepts spellings of infinity and NaN, so they are refused here and every number
    // read from a file is finite.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// ------------------------------------------------------------ writing

namespace {

std::string umaLinha(std::string s) {
    for (auto& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// The condition of a segment as stored: a stage or period segment gets the
// equivalent condition text, so that it reloads over the same measurements.
std::string sqlDoTrecho(const TTrecho& t) {
    // The bounds go through shortest so that they reload as the same doubles.
    if (t.Tipo == fitting::TrechoPorCotas)
        return "(cota >= " + shortest(t.Lim1) + ") and (cota <= " + shortest(t.Lim2) + ")";
    if (t.Tipo == fitting::TrechoPorPeriodo)
        return "(data >= '" + fitting::DataMesPrimeiro(t.Dat1) + "') and (data <= '" +
               fitting::DataMesPrimeiro(t.Dat2) + "')";
    return umaLinha(fitting::ComoTexto(t.Criterios));
}

} // namespace

std::string TextoArquivoCurvas(const Analise& a, char sep) {
    // A file needs a station; without one nothing is built.
    if (a.IdEstacao() == 0) throw Error(msg::kSemEstacao, "");
    IniFile ini;
    // IniFile keeps insertion order, so the file lists ESTACAO, then CURVAS and each CURVA_n, then
    // the extrapolation sections.
    ini.write("ESTACAO", "CODIGO", std::to_string(a.EstacaoAtual().Codigo));
    if (a.NumTrechos() > 0) {
        ini.write("CURVAS", "NTRECHOS", std::to_string(a.NumTrechos()));
        const bool temSecao = !a.PontosSecao.empty();
        for (int i = 1; i <= a.NumTrechos(); ++i) {
            const TTrecho& t = a.Trecho(i);
            const std::string s = "CURVA_" + std::to_string(i);
            // Ranges and limits get two decimals through NumeroArquivo, while fitted parameters go
            // through NumeroExato so they reload without rounding.
            auto n2 = [&](double v) { return NumeroArquivo(v, 2, 7, sep); };
            ini.write(s, "SQL", sqlDoTrecho(t));
            ini.write(s, "TIPO", std::to_string(t.Tipo));
            ini.write(s, "ALGORITMO", std::to_string(t.Algoritmo));
            if (t.Algoritmo == fitting::AlgPolinomial) {
                ini.write(s, "GRAU", std::to_string(t.Grau));
                // Coefficients 0 to Grau are written, capped at the array size; the reader
                // requires exactly these keys for the degree it reads.
                for (int j = 0; j <= t.Grau && j < fitting::kNumCoeficientes; ++j)
                    ini.write(s, "PARMPOLI" + std::to_string(j), NumeroExato(t.ParmPoli[j], 5, sep));
            } else {
                ini.write(s, "H0", NumeroExato(t.H0, 2, sep));
                ini.write(s, "K", NumeroExato(t.A, 2, sep));
                ini.write(s, "M", NumeroExato(t.N, 2, sep));
                ini.write(s, "R", NumeroExato(t.R, 2, sep));
            }
            ini.write(s, "ESPESSURA", std::to_string(t.Espessura));
            // Bounds that do not belong to the segment's kind are written as 0 or empty instead of
            // being left out.
            ini.write(s, "LIM1", n2(t.Tipo == fitting::TrechoPorCotas ? t.Lim1 : 0));
            ini.write(s, "LIM2", n2(t.Tipo == fitting::TrechoPorCotas ? t.Lim2 : 0));
            ini.write(s, "DAT1", t.Tipo == fitting::TrechoPorPeriodo ? t.Dat1.substr(0, 10) : "");
            ini.write(s, "DAT2", t.Tipo == fitting::TrechoPorPeriodo ? t.Dat2.substr(0, 10) : "");
            ini.write(s, "MINSECY", n2(temSecao ? t.MinSecY : 0));
            ini.write(s, "COTAMIN", n2(t.CotaMin));
            ini.write(s, "COTAMAX", n2(t.CotaMax));
            ini.write(s, "VAZAOMIN", n2(t.VazaoMin));
            ini.write(s, "VAZAOMAX", n2(t.VazaoMax));
            ini.write(s, "COTAINIC", n2(t.CotaInic));
            ini.write(s, "COR", TextoCor(t.Cor));
            if (t.Algoritmo == fitting::AlgPolinomial) {
                // The centred form is written only with a positive scale. The reader takes the
                // presence of POLIESCALA as the sign that POLICENTRO and every POLICENTRADOj exist
                // too.
                if (t.PoliEscala > 0 && t.Grau >= 0) {
                    ini.write(s, "POLICENTRO", NumeroExato(t.PoliCentro, 2, sep));
                    ini.write(s, "POLIESCALA", NumeroExato(t.PoliEscala, 2, sep));
                    for (int j = 0; j <= t.Grau && j < fitting::kNumCoeficientes; ++j)
                        ini.write(s, "POLICENTRADO" + std::to_string(j), NumeroExato(t.PoliCentrado[j], 5, sep));
                }
            } else {
                // Written only for non-polynomial segments; the reader defaults it to 0.
                ini.write(s, "REFINARH0", t.RefinarH0 ? "1" : "0");
            }
        }
    }
    if (a.NumExtrapolacoes() > 0) {
        ini.write("EXTRAPOLACOES", "NEXTRAPOLACOES", std::to_string(a.NumExtrapolacoes()));
        for (int q = 1; q <= a.NumExtrapolacoes(); ++q) {
            const auto& x = a.Extrapolacoes[static_cast<size_t>(q - 1)];
            const std::string s = "EXTRAPOLACAO_" + std::to_string(q);
            ini.write(s, "METODO", std::to_string(x.Metodo));
            ini.write(s, "TRECHO", std::to_string(x.Trecho));
            ini.write(s, "COR", TextoCor(x.Cor));
            ini.write(s, "DEFINIDA", x.Definida ? "1" : "0");
            ini.write(s, "KMANNING", NumeroExato(x.KManning, 2, sep));
            // Each point writes all four keys. On reading, COTA and VAZAO are required, while
            // FATOR and AREA default to 0.
            for (int i = 0; i < fitting::kPontosExtrapolacao; ++i) {
                const auto j = static_cast<size_t>(i);
                const std::string n = std::to_string(i + 1);
                ini.write(s, "COTA" + n, NumeroExato(x.PontosExtrapolados[j].Cota, 2, sep));
                ini.write(s, "VAZAO" + n, NumeroExato(x.PontosExtrapolados[j].Vazao, 2, sep));
                ini.write(s, "FATOR" + n, NumeroExato(x.FatorConducao[j], 2, sep));
                ini.write(s, "AREA" + n, NumeroExato(x.AreaMolhada[j], 2, sep));
            }
        }
    }
    return ini.text();
}

void SalvarCurvas(Analise& a, const std::filesystem::path& arquivo, char sep) {
    // GravarArquivo throws on failure, so the analysis is marked saved only once the file has been
    // fully replaced.
    GravarArquivo(arquivo, TextoArquivoCurvas(a, sep));
    a.MarcarComoSalva();
}

// ------------------------------------------------------------ reading

namespace {

// Holds the raw text and its parsed IniFile together. The typed getters fail through falha, which
// always throws an Error.
class Leitor {
public:
    // Read in binary so that CR LF line ends reach nextLine intact. texto_ is kept because IniFile
    // keeps no line positions, and linha rescans it for messages.
    explicit Leitor(const std::filesystem::path& arquivo) : arquivo_(arquivo) {
        std::ifstream in(arquivo, std::ios::binary);
        if (!in) throw Error("Não foi possível abrir o arquivo \"" + arquivo.string() + "\".", "Erro");
        std::stringstream ss;
        ss << in.rdbuf();
        texto_ = ss.str();
        ini_ = IniFile::parse(texto_);
    }
    Leitor(std::string texto, const std::filesystem::path& nome)
        : arquivo_(nome), texto_(std::move(texto)), ini_(IniFile::parse(texto_)) {}

    const IniFile& ini() const { return ini_; }

    std::string ler(const std::string& secao, const std::string& chave, const std::string& def) const {
        return ini_.read(secao, chave, def);
    }

    [[noreturn]] void falha(const std::string& secao, const std::string& chave,
                            const std::string& problema) const {
        std::string onde = "Arquivo \"" + arquivo_.string() + "\", seção " + secao;
        if (!chave.empty()) onde += ", chave " + chave;
        // A line number of 0, meaning the section is absent, is left out of the message.
        if (int l = linha(secao, chave)) onde += " (linha " + std::to_string(l) + ")";
        throw Error(onde + ": " + problema, "Erro");
    }

    int inteiro(const std::string& secao, const std::string& chave, const char* def) const {
        // A null default marks the key as required: the "ERROR" default is a placeholder that the
        // existence check below settles. With a default, a missing key parses the default text
        // instead.
        const std::string v = ler(secao, chave, def ? def : "ERROR");
        if (!def && !ini_.hasKey(secao, chave)) falha(secao, chave, "a chave não existe.");
        auto n = parseInteger(v);
        // A value that parses but lies outside the range of int is reported like text that is not
        // a number.
        if (!n || *n < INT32_MIN || *n > INT32_MAX)
            falha(secao, chave, "\"" + v + "\" não é um número inteiro.");
        return static_cast<int>(*n);
    }

    double numero(const std::string& secao, const std::string& chave) const {
        if (!ini_.hasKey(secao, chave)) falha(secao, chave, "a chave não existe.");
        const std::string v = ler(secao, chave, "");
        // LerNumero is used here, not parseNumber, so a comma separator is accepted and non-finite
        // values are refused.
        auto n = LerNumero(v);
        if (!n) falha(secao, chave, "\"" + v + "\" não é um número válido.");
        return *n;
    }

    uint32_t cor(const std::string& secao) const {
        if (!ini_.hasKey(secao, "COR")) falha(secao, "COR", "a chave não existe.");
        auto c = LerCor(ler(secao, "COR", ""));
        if (!c) falha(secao, "COR", "\"" + ler(secao, "COR", "") + "\" não é uma cor válida.");
        return *c;
    }

private:
    // Line (1-based) of a key of a section, or of the section when the key is
    // empty or absent; 0 when the section is absent.
    int linha(const std::string& secao, const std::string& chave) const {
        // Every raw line is counted, blank and comment lines included, so the number matches the
        // file as written.
        int n = 0, linhaSecao = 0;
        bool dentro = false;
        size_t pos = 0;
        std::string_view bruta;
        while (nextLine(texto_, pos, bruta)) {
            std::string_view l = trim(bruta);
            ++n;
            if (!l.empty() && l.front() == '[') {
                const size_t f = l.find(']');
                const auto nome = trim(l.substr(1, f == std::string_view::npos ? l.npos : f - 1));
                // Reaching the next header after the first matching section ends the search at
                // that section's line. Later sections with the same name are never scanned.
                if (dentro && linhaSecao) return linhaSecao;  // key absent: the section's line
                dentro = equalsNoCase(nome, secao);
                if (dentro && !linhaSecao) linhaSecao = n;
                continue;
            }
            if (dentro && !chave.empty()) {
                const size_t eq = l.find('=');
                // Returns the first line in the section whose trimmed key matches in any case,
                // which is the entry IniFile::parse keeps.
                if (eq != std::string_view::npos && equalsNoCase(trim(l.substr(0, eq)), chave)) return n;
            }
        }
        return linhaSecao;
    }

    std::filesystem::path arquivo_;
    std::string texto_;
    IniFile ini_;
};

// Reads and validates the whole file without touching the database; the first problem found
// throws.
ArquivoCurvas ler(const Leitor& f) {
    ArquivoCurvas out;
    // A missing code reads as the "ERROR" default, so a code spelled exactly ERROR is refused as
    // well.
    out.Codigo = f.ler("ESTACAO", "CODIGO", "ERROR");
    if (out.Codigo == "ERROR") throw Error(msg::kSemCodigo, msg::kCaptionErro);

    int total = 0;
    bool semTotal = !f.ini().hasKey("CURVAS", "NTRECHOS");
    if (semTotal) {
        while (total < 10 && f.ini().hasSection("CURVA_" + std::to_string(total + 1))) ++total;
    } else {
        total = f.inteiro("CURVAS", "NTRECHOS", nullptr);
        if (auto p = ValidarNumeroTrechos(total)) f.falha("CURVAS", p->chave, p->problema);
    }
    for (int n = 1; n <= total; ++n) {
        const std::string s = "CURVA_" + std::to_string(n);
        // With NTRECHOS, every numbered section up to that count must exist; sections beyond it
        // are ignored.
        if (!f.ini().hasSection(s)) f.falha(s, "", "a seção não existe no arquivo.");
        CurvaArquivo c;
        if (!f.ini().hasKey(s, "SQL")) f.falha(s, "SQL", "a chave não existe.");
        c.Sql = f.ler(s, "SQL", "");
        c.Algoritmo = f.inteiro(s, "ALGORITMO", nullptr);
        // When absent, GRAU defaults to 0, ESPESSURA to 2 and TIPO to 2. ALGORITMO and COR have no
        // default.
        c.Grau = f.inteiro(s, "GRAU", "0");
        c.Espessura = f.inteiro(s, "ESPESSURA", "2");
        c.Cor = f.cor(s);
        // TIPO is not read back (the condition bounds every segment), but it
        // must name a kind of segment
        const int tipo = f.inteiro(s, "TIPO", "2");
        if (tipo < fitting::TrechoPorCotas || tipo > fitting::TrechoPorCriterios)
            f.falha(s, "TIPO", "o tipo de trecho deve ser 0, 1 ou 2.");
        // Every loaded segment becomes kind 2 whatever TIPO says.
        c.Tipo = 2;
        if (c.Algoritmo == fitting::AlgPotencial) {
            c.H0 = f.numero(s, "H0");
            c.K = f.numero(s, "K");
            c.M = f.numero(s, "M");
            c.R = f.numero(s, "R");
            // REFINARH0 is optional, but when present it must be exactly 0 or 1.
            const int refinar = f.inteiro(s, "REFINARH0", "0");
            if (refinar != 0 && refinar != 1) f.falha(s, "REFINARH0", "o valor deve ser 0 ou 1.");
            c.RefinarH0 = refinar == 1;
        } else if (c.Algoritmo == fitting::AlgPolinomial) {
            // The degree must lie from 1 to kMaxGrauPolinomio, with kGrauSemCurva as the one
            // exception.
            if (c.Grau > fitting::kMaxGrauPolinomio || (c.Grau < 1 && c.Grau != kGrauSemCurva))
                f.falha(s, "GRAU", "o grau do polinômio deve estar entre 1 e 8.");
            // One PARMPOLIj is read per coefficient, from 0 to Grau inclusive; a missing one fails
            // under its own key name.
            for (int j = 0; j <= c.Grau; ++j) c.ParmPoli.push_back(f.numero(s, "PARMPOLI" + std::to_string(j)));
            if (f.ini().hasKey(s, "POLIESCALA")) {
                c.PoliCentro = f.numero(s, "POLICENTRO");
                c.PoliEscala = f.numero(s, "POLIESCALA");
                // The negated test also refuses zero.
                if (!(c.PoliEscala > 0)) f.falha(s, "POLIESCALA", "a escala do polinômio deve ser positiva.");
                for (int j = 0; j <= c.Grau; ++j)
                    c.PoliCentrado.push_back(f.numero(s, "POLICENTRADO" + std::to_string(j)));
            }
        }
        // ValidarCurvaArquivo checks the whole curve after every key has been read, and the
        // failure is reported against the key it names.
        if (auto p = ValidarCurvaArquivo(c)) f.falha(s, p->chave, p->problema);
        out.Curvas.push_back(std::move(c));
    }

    int extrapolacoes = 0;
    if (f.ini().hasKey("EXTRAPOLACOES", "NEXTRAPOLACOES")) {
        extrapolacoes = f.inteiro("EXTRAPOLACOES", "NEXTRAPOLACOES", nullptr);
        // NEXTRAPOLACOES is optional and its absence means no extrapolations; when present it must
        // be a non-negative integer.
        if (extrapolacoes < 0)
            f.falha("EXTRAPOLACOES", "NEXTRAPOLACOES", "o número de extrapolações não pode ser negativo.");
    }
    for (int q = 1; q <= extrapolacoes; ++q) {
        const std::string s = "EXTRAPOLACAO_" + std::to_string(q);
        if (!f.ini().hasSection(s)) f.falha(s, "", "a seção não existe no arquivo.");
        fitting::tExtrapolacao x;
        x.Metodo = f.inteiro(s, "METODO", nullptr);
        if (x.Metodo < fitting::ExtrapLogaritmica || x.Metodo > fitting::ExtrapManning)
            f.falha(s, "METODO", "o método deve ser 1 (logarítmica), 2 (Stevens) ou 3 (Manning).");
        x.Trecho = f.inteiro(s, "TRECHO", nullptr);
        // An extrapolation must refer to a segment of this same file, numbered from 1 to the
        // segment count read above.
        if (x.Trecho < 1 || x.Trecho > total)
            f.falha(s, "TRECHO", "o trecho " + std::to_string(x.Trecho) + " não existe no arquivo.");
        x.Cor = f.cor(s);
        const int definida = f.inteiro(s, "DEFINIDA", "1");
        if (definida != 0 && definida != 1) f.falha(s, "DEFINIDA", "o valor deve ser 0 ou 1.");
        x.Definida = definida == 1;
        // KMANNING, FATORn and AREAn default to 0; COTAn and VAZAOn are required for every point.
        x.KManning = f.ini().hasKey(s, "KMANNING") ? f.numero(s, "KMANNING") : 0;
        for (int i = 0; i < fitting::kPontosExtrapolacao; ++i) {
            const auto j = static_cast<size_t>(i);
            const std::string n = std::to_string(i + 1);
            x.PontosExtrapolados[j].Cota = f.numero(s, "COTA" + n);
            x.PontosExtrapolados[j].Vazao = f.numero(s, "VAZAO" + n);
            x.FatorConducao[j] = f.ini().hasKey(s, "FATOR" + n) ? f.numero(s, "FATOR" + n) : 0;
            x.AreaMolhada[j] = f.ini().hasKey(s, "AREA" + n) ? f.numero(s, "AREA" + n) : 0;
        }
        out.Extrapolacoes.push_back(x);
    }
    return out;
}

// The rows of the station a stored condition selects once the analysis has
// restarted (no exclusion, no mandatory-point row), as the segment's rows are
// read: their number and lowest stage.
struct LinhasDoTrecho {
    long long Total = 0;
    double CotaMin = 0;
};

// Counts the rows a stored condition selects for the station. SQL errors raised while stepping go
// through estouro to get a specific message.
LinhasDoTrecho linhasDoTrecho(db::TDM& dm, int64_t est, const std::string& sql,
                              const std::function<std::string(const db::SqlError&)>& estouro) {
    // The condition, if not blank, is added as one more parenthesised AND term after passing
    // through ComoTexto and translateDateLiterals.
    std::string interna = "select * from medida where (estacao = :est)\r\n";
    if (!std::string_view(trim(sql)).empty())
        interna += "and (" + translateDateLiterals(fitting::ComoTexto({sql})) + ")\r\n";
    // The outer query filters the station again and drops mandatory-point rows. :est is one named
    // parameter, so the single bind fills both uses.
    auto st = fitting::PrepararLeitura(dm.db(), "select count(*), min(cota) from (" + interna +
                                                    ") where Estacao = :est and ponto_obrigatorio = 0");
    st.bind(":est", est);
    LinhasDoTrecho l;
    try {
        if (st.step()) {
            l.Total = st.getInt(0);
            // min over no rows is NULL and reads as 0; the caller skips counts below 2 anyway.
            l.CotaMin = st.isNull(1) ? 0 : st.getDouble(1);
        }
    } catch (const db::SqlError& e) {
        // estouro gives its own message for a time-out or a memory limit. Anything else becomes
        // the generic invalid-condition text.
        const std::string m = estouro(e);
        if (!m.empty()) throw Error(m, "Erro");
        throw Error("Condição de seleção inválida: " + db::TextoErroSql(e) + ".", "Erro");
    }
    return l;
}

// Time the conditions of one file may take together when they are checked.
constexpr std::chrono::milliseconds kTempoCondicoes{5000};

} // namespace

ArquivoCurvas LerArquivoCurvas(const std::filesystem::path& arquivo) {
    Leitor f(arquivo);
    return ler(f);
}

ArquivoCurvas LerTextoCurvas(std::string texto, const std::filesystem::path& nome) {
    Leitor f(std::move(texto), nome);
    return ler(f);
}

// Everything that can fail is checked here, before AplicarCarga touches the analysis: the file's
// syntax, the station, and each condition against the database.
PlanoCarga PlanejarCarga(db::TDM& dm, const std::filesystem::path& arquivo) {
    Leitor f(arquivo);
    PlanoCarga p;
    p.Arquivo = arquivo;
    p.Conteudo = ler(f);
    const ArquivoCurvas& c = p.Conteudo;
    // One read transaction: the conditions are checked over one state of the
    // database, without a write lock.
    db::Transaction leitura(dm.db(), db::Transaction::Kind::Read);

    // The station whose code, as the station list shows it, is the file's.
    for (const auto& e : dm.qu_estacao1())
        if (std::to_string(e.Codigo) == c.Codigo) p.IdEstacao = e.IdEstacao;
    if (p.IdEstacao == 0) throw Error(msg::kEstacaoInexistente, msg::kCaptionErro);

    // Every condition must be a read-only selection that runs within the
    // budget before anything changes; a power-law h0 must lie below the
    // lowest stage its segment will hold, or the curve would not be defined.
    fitting::Orcamento orcamento(dm.db(), kTempoCondicoes);
    for (size_t n = 0; n < c.Curvas.size(); ++n) {
        const CurvaArquivo& t = c.Curvas[n];
        const std::string s = "CURVA_" + std::to_string(n + 1);
        const auto estouro = [&](const db::SqlError& e) -> std::string {
            // The low byte of an SQLite result code is its primary code, so extended variants of
            // these codes still match.
            if (orcamento.Esgotado() || (e.code() & 0xff) == SQLITE_INTERRUPT)
                return "A condição do trecho " + std::to_string(n + 1) +
                       " demorou demais e foi interrompida. Nada foi alterado.";
            if ((e.code() & 0xff) == SQLITE_NOMEM || (e.code() & 0xff) == SQLITE_TOOBIG)
                return "A condição do trecho " + std::to_string(n + 1) +
                       " usou memória demais e foi interrompida. Nada foi alterado.";
            return {};
        };
        LinhasDoTrecho l;
        try {
            // the text exactly as the load runs it, then its rows
            (void)fitting::PrepararLeitura(
                dm.db(), "select * from medida where (estacao = :est) and (" + translateDateLiterals(t.Sql) +
                             "\r\n)");
            l = linhasDoTrecho(dm, p.IdEstacao, t.Sql, estouro);
        } catch (const Error& e) {
            // Errors from the row count already carry their message, and falha adds the file,
            // section, key and line.
            f.falha(s, "SQL", e.what());
        } catch (const db::SqlError& e) {
            const std::string m = estouro(e);
            f.falha(s, "SQL", m.empty() ? "Condição de seleção inválida: " + db::TextoErroSql(e) + "." : m);
        }
        // Segments with fewer than two rows draw no curve, so their h0 is not checked.
        if (l.Total < 2) continue;  // no curve is drawn for it
        // The stage is in centimetres and h0 in metres: with a lowest stage of 150 cm, h0 must be
        // below 1.5.
        if (t.Algoritmo == fitting::AlgPotencial && !(t.H0 < l.CotaMin / 100.0))
            f.falha(s, "H0", "h0 = " + shortest(t.H0) + " m não fica abaixo da menor cota do trecho (" +
                                 shortest(l.CotaMin) + " cm): a curva não estaria definida.");
    }
    // Committed only after every condition has passed.
    leitura.commit();
    return p;
}

// Expects a plan from PlanejarCarga and neither re-reads the file nor re-checks its conditions.
// The analysis restarts on the plan's station and every segment is rebuilt in file order. The
// return value counts the segments built, including those with fewer than two points.
int AplicarCarga(Analise& a, const PlanoCarga& plano) {
    const ArquivoCurvas& f = plano.Conteudo;
    const int64_t id = plano.IdEstacao;
    // The segments are rebuilt in one read transaction, without a write lock.
    db::Transaction leitura(a.dm().db(), db::Transaction::Kind::Read);
    // Exclusions are cleared and RefazerConsulta set before IniciarAnalise, so the restart begins
    // with no exclusion criteria.
    a.CriteriosExclusao.clear();
    a.RefazerConsulta = true;
    a.IniciarAnalise(id);
    int feitos = 0;
    for (size_t n = 0; n < f.Curvas.size(); ++n) {
        const CurvaArquivo& c = f.Curvas[n];
        std::vector<std::string> criterios;
        if (!std::string_view(trim(c.Sql)).empty()) criterios.push_back(c.Sql);
        // GRAU is the degree of a polynomial; a power-law section has none,
        // so its initial h0 is 0.
        const int k = a.CriarTrechoPorCriterios(criterios, c.Cor, c.Algoritmo, c.Grau, id, c.Espessura);
        TTrecho& t = a.Trecho(k);
        t.RefinarH0 = c.RefinarH0;
        try {
            // A polynomial with fewer points than coefficients keeps the
            // stored ones without a refit, which would fail.
            const bool poucosPontos = c.Algoritmo == fitting::AlgPolinomial &&
                                      t.Pontos.size() < static_cast<size_t>(c.Grau) + 1;
            // There are three outcomes: a polynomial with too few points is left unfitted, a power
            // law with no points only warns when a callback is set, and anything else is fitted.
            if (poucosPontos) {
            } else if (!(t.Pontos.empty() && c.Algoritmo == fitting::AlgPotencial)) {
                a.AjustarTrecho(k);
            } else if (a.Avisar) {
                a.Avisar(fitting::msg::kParametrosIndefinidos, fitting::msg::kCaptionAtencao);
            }
        } catch (const fitting::PolinomioSingular&) {
            // the stored coefficients below define the curve
        } catch (const Error& e) {
            // Any other fit error aborts the load, with the segment number prefixed to its
            // message.
            throw Error("Trecho " + std::to_string(k) + ": " + e.what(), e.caption());
        }
        // The stored parameters then overwrite whatever the fit produced, so the loaded curve is
        // the file's curve.
        if (c.Algoritmo == fitting::AlgPolinomial) {
            t.Grau = c.Grau;
            // Zero-filled first so that coefficients above the stored degree do not keep fitted
            // values; the copy stops at the shorter of the two arrays.
            t.ParmPoli.fill(0.0);
            for (size_t j = 0; j < c.ParmPoli.size() && j < t.ParmPoli.size(); ++j) t.ParmPoli[j] = c.ParmPoli[j];
            // The centred form when the file has it; otherwise the raw
            // coefficients, as the file was always read.
            t.PoliCentrado.fill(0.0);
            t.PoliCentro = c.PoliCentrado.empty() ? 0 : c.PoliCentro;
            t.PoliEscala = c.PoliCentrado.empty() ? 0 : c.PoliEscala;
            for (size_t j = 0; j < c.PoliCentrado.size() && j < t.PoliCentrado.size(); ++j)
                t.PoliCentrado[j] = c.PoliCentrado[j];
        } else {
            t.H0 = c.H0;
            t.A = c.K;
            t.N = c.M;
            t.R = c.R;
        }
        a.TracarPontosTrecho(k);
        ++feitos;
        // Only segments with at least two points widen the fitted stage range and mark a fit as
        // done.
        if (t.Pontos.size() < 2) continue;
        a.CotaMaxAjuste = std::max(a.CotaMaxAjuste, t.CotaMax);
        a.CotaMinAjuste = std::min(a.CotaMinAjuste, t.CotaMin);
        a.AjusteFeito = true;
    }
    for (const auto& x : f.Extrapolacoes) {
        a.AcrescentarExtrapolacao(x);
        // Recomputed after each append; it ends true when any extrapolation in the analysis is
        // defined.
        a.ExtrapolacaoFeita = std::any_of(a.Extrapolacoes.begin(), a.Extrapolacoes.end(),
                                          [](const fitting::tExtrapolacao& e) { return e.Definida; });
    }
    leitura.commit();
    // The analysis now matches the file, so it is marked saved.
    a.MarcarComoSalva();
    return feitos;
}

int CarregarCurvas(Analise& a, const std::filesystem::path& arquivo) {
    // One read transaction: the conditions are checked and the segments
    // rebuilt over the same state of the database.
    db::Transaction leitura(a.dm().db(), db::Transaction::Kind::Read);
    // If PlanejarCarga throws, AplicarCarga never runs and the analysis is left as it was.
    const int feitos = AplicarCarga(a, PlanejarCarga(a.dm(), arquivo));
    leitura.commit();
    return feitos;
}

} // namespace tarvo::curves
