/*
 * Fills spreadsheet layouts through a TXLSWrite writer, and wraps each layout in an export
 * function that picks the file format, opens the writer on the first sheet, fills it and closes it
 * to write the file. textoFixo and textoData turn numbers and dates into the texts the cells show.
 * The station workbook fills four sheets in a fixed order, switching sheets with nextSheet, and
 * its "Curvas" and "Diagnóstico" sheets both read the same TrechoPlanilha list. Values that are
 * missing or not finite are skipped or written as text, because writeNumber refuses a value that
 * is not finite.
 */
#include "reports/planilhas.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "common/error.h"
#include "common/numtext.h"

namespace tarvo::reports {

// ---------------------------------------------------------------- texts

std::string textoFixo(double v, int decimals, int significant) {
    // NaN and infinities give an empty cell text rather than a number.
    if (!std::isfinite(v)) return "";
    // Clamping keeps the precision passed to to_chars at 0 or more, so at least one significant
    // digit is produced.
    if (significant < 1) significant = 1;
    // The value rounded to `significant` digits: d.ddd…e±x.
    char buf[64];
    // Precision significant − 1 yields exactly `significant` mantissa digits, already rounded:
    // 1.6789 with 3 significant gives "1.68e+00".
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significant - 1);
    // to_chars fails only when the text does not fit the 64-byte buffer, which a very large
    // `significant` can cause.
    if (ec != std::errc()) return shortest(v);
    std::string sci(buf, end);
    // The sign is set aside so that the digit and carry logic below works on magnitudes only.
    const bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    const size_t epos = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < epos; ++i)
        if (sci[i] != '.') digits += sci[i];
    // The exponent follows the 'e'; for "1.68e+00", digits becomes "168" and exponent becomes 0.
    const int exponent = std::atoi(sci.c_str() + epos + 1);

    // Example: 12345678901 with 7 significant digits gives "1.234568e+10". 10 + 1 > 7, so the
    // result is "1.234568E+10".
    if (exponent + 1 > significant) {
        // Too many digits before the point for fixed notation.
        std::string m = digits.substr(0, 1);
        if (digits.size() > 1) m += "." + digits.substr(1);
        std::string e = std::to_string(std::abs(exponent));
        // The exponent is padded to at least two digits, so 1e+5 reads "E+05".
        if (e.size() < 2) e = "0" + e;
        return std::string(negative ? "-" : "") + m + "E" + (exponent < 0 ? "-" : "+") + e;
    }

    // Integer and fraction digits of the rounded value.
    std::string intPart, frac;
    // With exponent e ≥ 0, the first e + 1 digits are the integer part. When that is more than
    // there are digits (1.2e+05 with 2 significant digits), substr returns what exists and the
    // rest is not padded.
    if (exponent >= 0) {
        intPart = digits.substr(0, exponent + 1);
        frac = digits.substr(exponent + 1);
    } else {
        intPart = "0";
        // A negative exponent puts −exponent − 1 zeros after the point. For 0.00456 with 2
        // significant digits, "4.6e-03" gives frac "0046".
        frac = std::string(-exponent - 1, '0') + digits;
    }
    // Round the fraction to `decimals` digits, halves away from zero.
    if (static_cast<int>(frac.size()) > decimals) {
        // Only the first dropped digit decides, halves up. For 0.00456 with 2 decimals, frac[2] is
        // '4', so frac becomes "00".
        const bool up = frac[decimals] >= '5';
        frac.resize(decimals);
        if (up) {
            std::string all = intPart + frac;
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0 && all[i] == '9') all[i--] = '0';
            if (i >= 0)
                ++all[i];
            else
                all = "1" + all;
            intPart = all.substr(0, all.size() - decimals);
            frac = all.substr(all.size() - decimals);
        }
    }
    // Pads a short fraction with zeros: 1.5 with 3 decimals gives "1.500".
    frac.resize(decimals, '0');
    // A value that rounds to all zeros drops its minus sign: −0.004 with 2 decimals gives "0.00",
    // not "-0.00".
    const bool zero = (intPart + frac).find_first_not_of('0') == std::string::npos;
    std::string r = (negative && !zero) ? "-" : "";
    r += intPart;
    if (decimals > 0) r += "." + frac;
    return r;
}

std::string textoData(const std::optional<Date>& d) { return d ? d->display() : std::string(); }

namespace {

// A whole number as text ("12"), as the grids show measurement numbers.
std::string textoInteiro(double v) { return fixed(v, 0); }

// A missing or non-finite optional leaves the cell empty, so writeNumber never sees NaN or
// infinity.
void numeroSeFinito(TXLSWrite& x, int col, int row, const std::optional<double>& v) {
    if (v && std::isfinite(*v)) x.writeNumber(col, row, *v);
}

} // namespace

// ---------------------------------------------------------------- measurements

void planilhaMedicoes(TXLSWrite& x, const std::vector<db::Medida>& medidas) {
    // Titles sit in row 1, columns 1 to 6; row 0 and column 0 are not written.
    const char* titulos[] = {"Número", "Cota", "Vazão", "Área", "Velocidade", "Data"};
    for (int c = 0; c < 6; ++c) x.writeText(c + 1, 1, titulos[c]);
    int row = 2;
    for (const db::Medida& m : medidas) {
        // `row` advances only for written measurements, so skipped forced points leave no gap.
        if (m.Ponto_obrigatorio != 0) continue;
        numeroSeFinito(x, 1, row, m.Numero);
        numeroSeFinito(x, 2, row, m.Cota);
        numeroSeFinito(x, 3, row, m.Vazao);
        numeroSeFinito(x, 4, row, m.Area);
        numeroSeFinito(x, 5, row, m.Velocidade);
        // The date is always written as a text, which is empty when the measurement has none.
        x.writeText(6, row, textoData(m.Data));
        ++row;
    }
}

// Excel 5.0/95 format. open names the only sheet, and close produces the bytes and writes the
// file.
void exportarMedicoes(const std::filesystem::path& arquivo, const std::vector<db::Medida>& medidas) {
    TXLSWrite x(XlsFormat::Excel5);
    x.setFileName(arquivo);
    x.open("Sheet1");
    planilhaMedicoes(x, medidas);
    x.close();
}

// ---------------------------------------------------------------- station workbook

std::optional<double> desvioPercentual(const DesvioMedida& m) {
    // A zero measured discharge would divide by zero. Example: calculated 110 and measured 100
    // give (110 − 100) / 100 × 100 = 10.
    if (!m.VazaoCalculada || m.Vazao == 0) return std::nullopt;
    const double d = (*m.VazaoCalculada - m.Vazao) / m.Vazao * 100.0;
    // Very large ratios can overflow to infinity; they are reported as no value.
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Three segments give max(10, 5) = 10. Twelve segments occupy rows 2 to 13, so the titles go to
// row 14.
int linhaTitulosDesvios(size_t numTrechos) {
    // Segment n sits in row n + 1; the titles go below the last of them.
    return std::max(10, static_cast<int>(numTrechos) + 2);
}

namespace {

// Titles go in column 0, rows 1 to 8, with row 4 left empty. Values go in column 1, and for ranges
// the maximum goes in column 2.
void folhaDadosGerais(TXLSWrite& x, const std::optional<db::DadosEstacaoAtual>& e) {
    x.writeText(0, 1, "Código");
    x.writeText(0, 2, "Estacao");
    x.writeText(0, 3, "Rio");
    x.writeText(0, 5, "Total de medicoes");
    x.writeText(0, 6, "Amplitude das cotas");
    x.writeText(0, 7, "Amplitude das vazoes");
    x.writeText(0, 8, "Periodo");
    // Without a summary, the sheet keeps only its titles.
    if (!e) return;
    x.writeText(1, 1, std::to_string(e->codigo));
    x.writeText(1, 2, e->descricao);
    x.writeText(1, 3, e->nome_rio);
    x.writeText(1, 5, std::to_string(e->total_medida));
    x.writeText(1, 6, fixed(e->min_cota, 2));
    x.writeText(2, 6, fixed(e->max_cota, 2));
    x.writeText(1, 7, fixed(e->min_vazao, 2));
    x.writeText(2, 7, fixed(e->max_vazao, 2));
    x.writeText(1, 8, textoData(e->min_data));
    x.writeText(2, 8, textoData(e->max_data));
}

// Unlike planilhaMedicoes, every row is listed, forced points included. The number is written as
// text and the date comes before the stage.
void folhaMedidas(TXLSWrite& x, const std::vector<db::Medida>& medidas) {
    const char* titulos[] = {"Numero", "Data", "Cota", "Vazao", "Area", "Velocidade"};
    for (int c = 0; c < 6; ++c) x.writeText(c, 1, titulos[c]);
    int row = 2;
    for (const db::Medida& m : medidas) {
        x.writeText(0, row, textoInteiro(m.Numero));
        x.writeText(1, row, textoData(m.Data));
        numeroSeFinito(x, 2, row, m.Cota);
        numeroSeFinito(x, 3, row, m.Vazao);
        numeroSeFinito(x, 4, row, m.Area);
        numeroSeFinito(x, 5, row, m.Velocidade);
        ++row;
    }
}

void folhaCurvas(TXLSWrite& x, const std::vector<TrechoPlanilha>& trechos) {
    // With no segments, both the parameter rows and the deviation blocks are replaced by this one
    // line.
    if (trechos.empty()) {
        x.writeText(0, 1, "Sem curvas tracadas");
        return;
    }
    // Each segment's deviations take four columns; the format has 256.
    constexpr size_t kMaxTrechos = 64;
    // The check runs before any cell of this sheet is written. At 64 segments, the last block
    // starts at column 253 and uses up to column 255.
    if (trechos.size() > kMaxTrechos)
        throw Error("A planilha \"Curvas\" comporta os desvios de no máximo " +
                    std::to_string(kMaxTrechos) + " trechos; há " +
                    std::to_string(trechos.size()) + ".");

    const char* titulos[] = {"Trecho",       "Validade",     "Cota minima", "Cota maxima",
                             "Vazao minima", "Vazao maxima", "Algoritmo"};
    for (int c = 0; c < 7; ++c) x.writeText(c, 1, titulos[c]);
    // One title row for all segments: the parameters of the first one name it.
    const TrechoPlanilha& primeiro = trechos.front();
    // Only the first segment decides the titles. A later segment of another kind or degree still
    // fills its own columns 7 onward under them.
    if (primeiro.Algoritmo == 1) {
        const char* p[] = {"H0", "k", "m", "R"};
        for (int c = 0; c < 4; ++c) x.writeText(7 + c, 1, p[c]);
    } else {
        // A degree-g polynomial has g + 1 coefficient titles, "x0" to "xg", in columns 7 to 7 + g.
        for (int g = 0; g <= primeiro.Grau; ++g) x.writeText(7 + g, 1, std::string("x").append(std::to_string(g)));
    }

    for (size_t i = 0; i < trechos.size(); ++i) {
        const TrechoPlanilha& t = trechos[i];
        const int n = static_cast<int>(i) + 1;
        // Segment n (from 1) goes in row n + 1, right under the titles in row 1.
        const int row = n + 1;
        x.writeNumber(0, row, n);
        x.writeNumber(1, row, 11111111111.0);
        numeroSeFinito(x, 2, row, t.CotaMin);
        numeroSeFinito(x, 3, row, t.CotaMax);
        numeroSeFinito(x, 4, row, t.VazaoMin);
        numeroSeFinito(x, 5, row, t.VazaoMax);
        if (t.Algoritmo == 1) {
            x.writeText(6, row, "Potencial");
            const double p[] = {t.H0, t.A, t.N, t.R};
            for (int c = 0; c < 4; ++c) x.writeText(7 + c, row, textoFixo(p[c], 2, 7));
        } else {
            x.writeText(6, row, "Polinomial grau " + std::to_string(t.Grau));
            for (int g = 0; g <= t.Grau; ++g) {
                // Coefficients absent from ParmPoli up to Grau are shown as 0.
                const double c = g < static_cast<int>(t.ParmPoli.size()) ? t.ParmPoli[g] : 0.0;
                x.writeText(7 + g, row, textoFixo(c, 2, 7));
            }
        }
    }

    const int titulo = linhaTitulosDesvios(trechos.size());
    for (size_t i = 0; i < trechos.size(); ++i) {
        // Each segment's block starts at column 4i + 1 and uses three columns, leaving the fourth
        // empty. Segment 0 uses columns 1 to 3 and segment 1 uses columns 5 to 7.
        const int col = 4 * static_cast<int>(i) + 1;
        x.writeText(col, titulo, "Cota");
        x.writeText(col + 1, titulo, "Vazao");
        x.writeText(col + 2, titulo, "Desvio");
        int row = titulo;
        for (const DesvioMedida& m : trechos[i].Medidas) {
            ++row;
            x.writeText(col, row, textoFixo(m.Cota, 2, 7));
            x.writeText(col + 1, row, textoFixo(m.Vazao, 2, 7));
            const auto d = desvioPercentual(m);
            // When desvioPercentual gives nothing, the deviation cell holds an empty text rather
            // than a number.
            x.writeText(col + 2, row, d ? textoFixo(*d, 2, 7) : std::string());
        }
    }
}

} // namespace

void folhaDiagnostico(TXLSWrite& x, const std::vector<TrechoPlanilha>& trechos) {
    const char* titulos[] = {"Trecho", "Algoritmo", "n", "s (ln Q)", "h0 otimo (m)",
                             "h0 95% inferior (m)", "h0 95% superior (m)", "Sinais +", "Sinais -",
                             "p (sinais)", "Sequencias", "z (sequencias)", "p (sequencias)",
                             "Desvio medio (%)", "Mediana |desvio| (%)", "Dentro de 5% (%)",
                             "Dentro de 10% (%)", "Avisos"};
    for (int c = 0; c < 18; ++c) x.writeText(c, 1, titulos[c]);
    if (trechos.empty()) {
        x.writeText(0, 2, "Sem curvas tracadas");
        return;
    }
    const std::string indefinido = fitting::kIndefinido;
    for (size_t i = 0; i < trechos.size(); ++i) {
        const TrechoPlanilha& t = trechos[i];
        const fitting::DiagnosticoTrecho& d = t.Diagnostico;
        const int row = static_cast<int>(i) + 2;
        // Writes a finite value as a number, and anything else as the "indefinido" text, so no
        // diagnostic cell is left empty by a missing figure.
        auto num = [&](int col, const std::optional<double>& v) {
            if (v && std::isfinite(*v)) x.writeNumber(col, row, *v);
            else x.writeText(col, row, indefinido);
        };
        x.writeNumber(0, row, static_cast<double>(i + 1));
        const bool potencia = t.Algoritmo == 1;
        x.writeText(1, row, potencia ? "Potencial" : "Polinomial grau " + std::to_string(t.Grau));
        x.writeNumber(2, row, d.N);
        // Columns 3 to 12 are written only for a power-law segment. A polynomial row jumps from n
        // to column 13.
        if (potencia) {
            num(3, d.SigmaLnQ);
            num(4, d.H0Otimo);
            // When the interval is defined, a missing end reads "aberto". When it is not defined,
            // both ends read the undefined text.
            if (d.IntervaloH0Definido) {
                if (d.H0Inferior) x.writeNumber(5, row, *d.H0Inferior); else x.writeText(5, row, "aberto");
                if (d.H0Superior) x.writeNumber(6, row, *d.H0Superior); else x.writeText(6, row, "aberto");
            } else {
                x.writeText(5, row, indefinido);
                x.writeText(6, row, indefinido);
            }
            x.writeNumber(7, row, d.Sinais.Positivos);
            x.writeNumber(8, row, d.Sinais.Negativos);
            x.writeNumber(9, row, d.Sinais.P);
            x.writeNumber(10, row, d.Sequencias.Sequencias);
            num(11, d.Sequencias.Z);
            num(12, d.Sequencias.P);
        }
        num(13, d.DesvioMedio);
        num(14, d.DesvioAbsMediano);
        // Dentro5 and Dentro10 are fractions. Multiplying by 100 shows them as percentages, so 0.8
        // becomes 80.
        num(15, d.Dentro5 ? std::optional<double>(*d.Dentro5 * 100) : std::nullopt);
        num(16, d.Dentro10 ? std::optional<double>(*d.Dentro10 * 100) : std::nullopt);
        std::string avisos;
        // Warning texts are joined with "; "; with no warnings, column 17 stays empty.
        for (const auto& a : d.Avisos) avisos += (avisos.empty() ? "" : "; ") + a.Texto;
        if (!avisos.empty()) x.writeText(17, row, avisos);
    }
}

// The writer must already be open on the general-data sheet. Each nextSheet call makes the named
// sheet the target of the following writes, so the order here sets the sheet order.
void planilhaDadosEstacao(TXLSWrite& x, const DadosPlanilhaEstacao& d) {
    folhaDadosGerais(x, d.Estacao);
    x.nextSheet("Medidas");
    folhaMedidas(x, d.Medidas);
    x.nextSheet("Curvas");
    folhaCurvas(x, d.Trechos);
    x.nextSheet("Diagnóstico");
    folhaDiagnostico(x, d.Trechos);
}

void salvarDadosEstacao(const std::filesystem::path& arquivo, const DadosPlanilhaEstacao& d) {
    // Excel 97, unlike the measurement export, so texts are not limited to code page 1252.
    TXLSWrite x(XlsFormat::Excel97);
    x.setFileName(arquivo);
    x.open("Dados gerais");
    planilhaDadosEstacao(x, d);
    x.close();
}

// ---------------------------------------------------------------- extrapolation

std::string nomeMetodo(int metodo) {
    // An unknown method gives an empty name, so the label reads just "Algoritmo usado: ".
    switch (metodo) {
    case 1: return "Logarítmico";
    case 2: return "Stevens";
    case 3: return "Manning";
    default: return "";
    }
}

void planilhaExtrapolacao(TXLSWrite& x, const ExtrapolacaoPlanilha& e) {
    x.writeText(1, 0, "Código: " + std::to_string(e.Codigo));
    x.writeText(1, 1, "Cota");
    x.writeText(2, 1, "Vazão");
    x.writeText(3, 1, "Área calculada");
    x.writeText(4, 1, "Raio hidráulico");
    x.writeText(1, 2, "Algoritmo usado: " + nomeMetodo(e.Metodo));
    // The k cell is written only for Manning; otherwise column 3 of row 2 stays empty.
    if (e.Metodo == 3) x.writeText(3, 2, "k=" + fixed(e.KManning, 2));
    // All 30 points go in rows 3 to 32. A non-finite entry leaves its cell empty.
    for (int i = 0; i < kPontosPlanilhaExtrapolacao; ++i) {
        const int row = i + 3;
        numeroSeFinito(x, 1, row, e.Cota[i]);
        numeroSeFinito(x, 2, row, e.Vazao[i]);
        numeroSeFinito(x, 3, row, e.AreaMolhada[i]);
        numeroSeFinito(x, 4, row, e.FatorConducao[i]);
    }
}

// Same open, fill and close sequence as exportarMedicoes, with one sheet named "Sheet1".
void exportarExtrapolacao(const std::filesystem::path& arquivo, const ExtrapolacaoPlanilha& e) {
    TXLSWrite x(XlsFormat::Excel97);
    x.setFileName(arquivo);
    x.open("Sheet1");
    planilhaExtrapolacao(x, e);
    x.close();
}

} // namespace tarvo::reports
