/*
 * Builds what the analysis windows show of the fit diagnostics. The band functions turn each
 * power-law segment's sampled band limits into closed polygons and fill them on the chart. The
 * verdict functions format the sign and runs test results, and linhasDiagnosticoResumo splices
 * them into the curve set's summary lines. seriesResiduos collects each segment's finite
 * deviations with their stage and decimal year, and desenharResiduos plots them against stage and
 * against date on two separate charts.
 */
#include "views/diagnosticos.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "curves/resumo.h"
#include "views/graficos.h"

namespace tarvo::views {

// ---------------------------------------------------------------- bands

std::vector<Vertice> poligonoFaixa(const std::vector<fitting::PontoFaixa>& amostras, Faixa faixa) {
    // Keeps pointers into `amostras` in their given order. A sample is dropped if its stage or
    // either end of the chosen band is not finite.
    std::vector<const fitting::PontoFaixa*> validas;
    for (const auto& a : amostras) {
        const double inf = faixa == Faixa::Confianca ? a.ConfInf : a.PredInf;
        const double sup = faixa == Faixa::Confianca ? a.ConfSup : a.PredSup;
        if (std::isfinite(a.Cota) && std::isfinite(inf) && std::isfinite(sup)) validas.push_back(&a);
    }
    std::vector<Vertice> v;
    if (validas.size() < 2) return v;
    v.reserve(2 * validas.size());
    // The upper edge goes forward and the lower edge comes back, making one closed outline:
    // samples at stages 1, 2, 3 give sup1, sup2, sup3, inf3, inf2, inf1.
    for (const auto* a : validas)
        v.push_back({faixa == Faixa::Confianca ? a->ConfSup : a->PredSup, a->Cota});
    for (auto it = validas.rbegin(); it != validas.rend(); ++it)
        v.push_back({faixa == Faixa::Confianca ? (*it)->ConfInf : (*it)->PredInf, (*it)->Cota});
    return v;
}

int desenharFaixas(ChartModel& grafico, const std::vector<fitting::TTrecho>& trechos, bool temSecao) {
    // Old fills are removed first so a redraw does not pile bands on earlier ones. The data colour
    // is put back after the loop.
    grafico.removeFills();
    const Cor corAntes = grafico.dataColor();
    int n = 0;
    for (const auto& t : trechos) {
        if (t.Algoritmo != fitting::AlgPotencial) continue;
        const auto d = fitting::DiagnosticarTrecho(t, temSecao);
        const auto amostras = fitting::FaixasTrecho(t, d);
        if (amostras.empty()) continue;
        grafico.setDataColor(t.Cor);
        // Prediction is filled before confidence so the narrower, more opaque band lies over it.
        // Each fill adds one to n only when fillPolygon returns true.
        n += grafico.fillPolygon(poligonoFaixa(amostras, Faixa::Predicao), OpacidadePredicao) ? 1 : 0;
        n += grafico.fillPolygon(poligonoFaixa(amostras, Faixa::Confianca), OpacidadeConfianca) ? 1 : 0;
    }
    grafico.setDataColor(corAntes);
    return n;
}

// ---------------------------------------------------------------- verdicts

std::string veredito(std::optional<double> p) {
    // A missing or non-finite p gives the undefined text, not a verdict.
    if (!p || !std::isfinite(*p)) return fitting::kIndefinido;
    // A p of exactly 0.05 reads "sem tendência"; only p strictly below NivelTestes is a trend.
    return *p < NivelTestes ? "tendência" : "sem tendência";
}

std::string textoTesteSinais(const fitting::TesteSinais& s, char separador) {
    // With no positive and no negative deviations there is nothing to report.
    if (s.Positivos + s.Negativos == 0) return fitting::kIndefinido;
    std::string t = "+";
    t += std::to_string(s.Positivos);
    t += " / -";
    t += std::to_string(s.Negativos);
    t += ", p = ";
    t += curves::Fixo(s.P, 3, separador);
    t += ": ";
    t += veredito(s.P);
    return t;
}

std::string textoTesteSequencias(const fitting::TesteSequencias& s, char separador) {
    if (s.Sequencias == 0) return fitting::kIndefinido;
    std::string t = std::to_string(s.Sequencias) + (s.Sequencias == 1 ? " sequência" : " sequências");
    // The runs were counted but p is absent, the case the text calls deviations of a single sign.
    if (!s.P) return t + ", p " + fitting::kIndefinido + " (desvios de um só sinal)";
    return t + ", p = " + curves::Fixo(*s.P, 3, separador) + ": " + veredito(s.P);
}

std::vector<std::pair<std::string, std::string>> linhasDiagnosticoResumo(
    const fitting::DiagnosticoTrecho& d, char separador) {
    const auto base = curves::LinhasDiagnostico(d, separador);
    // Whether the curve set wrote the test lines is detected by this label alone, so the text must
    // match curves::LinhasDiagnostico's exactly.
    const bool comTestes = std::any_of(base.begin(), base.end(),
                                       [](const auto& l) { return l.first == "Teste dos sinais"; });
    // the curve set writes the tests of a power law only: the others get
    // them here, whole; a power law gets the verdicts under its test lines
    std::vector<std::pair<std::string, std::string>> testes;
    if (comTestes) {
        testes.push_back({"Teste dos sinais a 5%",
                          veredito(d.NumDesvios > 0 ? std::optional(d.Sinais.P) : std::nullopt)});
        testes.push_back({"Teste das sequências a 5%", veredito(d.Sequencias.P)});
    } else {
        testes.push_back({"Teste dos sinais", textoTesteSinais(d.Sinais, separador)});
        testes.push_back({"Teste das sequências", textoTesteSequencias(d.Sequencias, separador)});
    }
    std::vector<std::pair<std::string, std::string>> v;
    bool postos = false;
    for (const auto& l : base) {
        // before the deviation figures (the warnings come after those)
        if (!postos && (l.first == "Desvio médio" || l.first == "Aviso")) {
            v.insert(v.end(), testes.begin(), testes.end());
            postos = true;
        }
        v.push_back(l);
    }
    // Neither label was found, so the test lines go at the end.
    if (!postos) v.insert(v.end(), testes.begin(), testes.end());
    return v;
}

// ---------------------------------------------------------------- the "Resíduos" page

double anoDecimal(const Date& d) {
    // The fraction comes from date serials, so the year's own length is the divisor. 2 July 2020
    // is 183 days after 1 January, giving 2020 + 183/366 = 2020.5.
    const long inicio = Date{d.year, 1, 1}.serial();
    const long fim = Date{d.year + 1, 1, 1}.serial();
    return d.year + static_cast<double>(d.serial() - inicio) / static_cast<double>(fim - inicio);
}

std::vector<SerieResiduos> seriesResiduos(const std::vector<fitting::TTrecho>& trechos, bool temSecao,
                                          char separador) {
    std::vector<SerieResiduos> v;
    for (size_t k = 0; k < trechos.size(); ++k) {
        const auto& t = trechos[k];
        SerieResiduos s;
        s.Trecho = static_cast<int>(k + 1);
        // Only the low 24 bits of the segment's colour are kept.
        s.Cor = t.Cor & 0xFFFFFFu;
        for (const auto& r : fitting::ResiduosTrecho(t)) {
            // Rows with no deviation, or a non-finite one, are left off both charts.
            if (!r.Desvio || !std::isfinite(*r.Desvio)) continue;
            PontoResiduo p;
            p.Cota = r.Cota;
            // A missing or invalid date leaves Ano empty, so the point is dropped from the date
            // chart only.
            if (r.Data && r.Data->valid()) p.Ano = anoDecimal(*r.Data);
            p.Desvio = *r.Desvio;
            p.Obrigatorio = r.PontoObrigatorio;
            s.Pontos.push_back(p);
        }
        // The diagnostics are recomputed per segment here just to get the two test texts.
        const auto d = fitting::DiagnosticarTrecho(t, temSecao);
        s.Sinais = textoTesteSinais(d.Sinais, separador);
        s.Sequencias = textoTesteSequencias(d.Sequencias, separador);
        v.push_back(std::move(s));
    }
    return v;
}

namespace {

// One chart of the page: x of each point given by `x` (nothing: left out).
template <class X>
void desenharUm(ChartModel& g, const std::vector<SerieResiduos>& series, X x) {
    g.clear();
    // Only points for which x gives a value widen the ranges. dmax starts at 0, so the y range is
    // set by the largest absolute deviation.
    const double inf = std::numeric_limits<double>::infinity();
    double xmin = inf, xmax = -inf, dmax = 0;
    for (const auto& s : series)
        for (const auto& p : s.Pontos)
            if (auto v = x(p)) {
                xmin = std::min(xmin, *v);
                xmax = std::max(xmax, *v);
                dmax = std::max(dmax, std::fabs(p.Desvio));
            }
    // No point had an x, so a 0 to 1 span is used to keep the axis valid.
    if (xmin > xmax) {
        xmin = 0;
        xmax = 1;
    }
    const auto fx = faixaDados(xmin, xmax);
    // Adds ten per cent headroom: dmax 20 gives −22 to 22, and all-zero deviations give −1 to 1.
    const double dy = dmax > 0 ? dmax * 1.1 : 1.0;
    g.scaleX().setRange(fx[0], fx[1]);
    g.scaleY().setRange(-dy, dy);

    g.setPenStyle(PenStyle::Solid);
    g.setLineWidth(1);
    g.setDataColor(cores::Prata);
    // The zero line goes in before the marks, across the full padded x range.
    g.moveTo(fx[0], 0);
    g.drawTo(fx[1], 0);
    for (const auto& s : series) {
        g.setDataColor(s.Cor);
        for (const auto& p : s.Pontos)
            if (auto v = x(p)) g.markAt(*v, p.Desvio, p.Obrigatorio ? MarkDiamond : MarkCross);
    }
}

} // namespace

void desenharResiduos(ChartModel& porCota, ChartModel& porData, const std::vector<SerieResiduos>& series) {
    // The stage chart takes every point. The date chart uses p.Ano, which is empty for undated
    // rows, so those rows are skipped there.
    desenharUm(porCota, series, [](const PontoResiduo& p) { return std::optional<double>(p.Cota); });
    desenharUm(porData, series, [](const PontoResiduo& p) { return p.Ano; });
}

} // namespace tarvo::views
