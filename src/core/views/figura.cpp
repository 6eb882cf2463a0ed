/*
 * Produces the printed page's text and draws an analysis without its window. equacaoTrecho writes
 * one segment's fitted law as text. cabecalhoFigura gathers station, river, measurement count and
 * period, and one equation line per segment into the title block. desenharAnalise clears the chart
 * model, then plots measurements, segment points and curves on scales wide enough for all of them.
 */
#include "views/figura.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/numtext.h"

namespace tarvo::views {

std::string equacaoTrecho(const fitting::TTrecho& t) {
    if (t.Algoritmo == fitting::AlgPotencial) {
        std::string s = "Q = " + fixed(t.A, 4);
        // A negative offset is written as "+" with its magnitude, so H0 = −0.45 gives "( h + 0.45
        // )".
        s += t.H0 >= 0 ? " * ( h - " + fixed(t.H0, 2) : " * ( h + " + fixed(-t.H0, 2);
        return s + " ) ^ " + fixed(t.N, 4);
    }
    std::string s = "Q =";
    // Terms run from degree 0 to Grau but never past the coefficient array. A negative coefficient
    // brings " - " and its absolute value, so −0.001 at i = 2 reads " - 0.001 h^2".
    for (int i = 0; i <= t.Grau && i < fitting::kNumCoeficientes; ++i) {
        const double c = t.ParmPoli[static_cast<size_t>(i)];
        s += c < 0 ? " - " : (i >= 1 ? " + " : " ");
        s += shortest(std::fabs(c));
        if (i >= 1) s += " h^" + std::to_string(i);
    }
    return s;
}

std::vector<std::string> cabecalhoFigura(const fitting::Analise& a, const std::string& rio, const Date& hoje) {
    const auto& e = a.EstacaoAtual();
    std::vector<std::string> linhas;
    linhas.push_back("Estação " + std::to_string(e.Codigo) + " - " + e.Descricao);
    if (!rio.empty()) linhas.push_back("Rio: " + rio);
    std::optional<Date> ini, fim;
    for (const auto& m : a.Medidas) {
        // Undated measurements still count in the total but not in the period.
        if (!m.Data) continue;
        if (!ini || *m.Data < *ini) ini = m.Data;
        if (!fim || *m.Data > *fim) fim = m.Data;
    }
    std::string periodo = "Medições: " + std::to_string(a.Medidas.size());
    // ini and fim are set together, so fim exists whenever ini does.
    if (ini) periodo += ", de " + ini->display() + " a " + fim->display();
    linhas.push_back(periodo);
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        const auto& t = a.Trecho(k);
        std::string l = "Trecho " + std::to_string(k) + ": ";
        if (t.Algoritmo == 0) {
            l += "sem ajuste";
        } else {
            l += equacaoTrecho(t);
            // The stage range is shown only when CotaMin does not exceed CotaMax.
            if (t.CotaMin <= t.CotaMax)
                l += "   (cotas de " + fixed(t.CotaMin, 0) + " a " + fixed(t.CotaMax, 0) + " cm)";
        }
        linhas.push_back(l);
    }
    linhas.push_back("Data: " + hoje.display());
    return linhas;
}

void desenharAnalise(ChartModel& m, fitting::Analise& a) {
    m.clear();
    if (a.Medidas.empty()) return;
    // The station extremes are computed first, then widened by every segment's points and curve
    // points, so nothing falls outside the scales.
    a.CalcularExtremosEstacao();
    double qMax = a.VazaoMaxEstacao, hMax = a.CotaMaxEstacao;
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        for (const auto& p : a.Trecho(k).Pontos) {
            qMax = std::max(qMax, p.Vazao);
            hMax = std::max(hMax, p.Cota);
        }
        for (const auto& p : a.PontosCurva(k)) {
            qMax = std::max(qMax, p.Vazao);
            hMax = std::max(hMax, p.Cota);
        }
    }
    auto fx = faixaComMargem(a.VazaoMinEstacao, qMax);
    auto fy = faixaComMargem(a.CotaMinEstacao, hMax);
    m.scaleX().setRange(fx[0], fx[1]);
    m.scaleY().setRange(fy[0], fy[1]);
    m.setPenStyle(PenStyle::Solid);
    m.setLineWidth(1);
    for (const auto& med : a.Medidas) {
        const bool obrigatoria = med.Ponto_obrigatorio >= 1;
        m.setDataColor(obrigatoria ? cores::Aqua : cores::Preto);
        // Ponto_obrigatorio of 1 or more means aqua and a bold cross; anything else is black with
        // a plain cross.
        m.markAt(med.Vazao, med.Cota, obrigatoria ? MarkBoldCross : MarkCross);
    }
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        const auto& t = a.Trecho(k);
        m.setDataColor(t.Cor);
        for (const auto& p : t.Pontos)
            m.markAt(p.Vazao, p.Cota, p.Ponto_obrigatorio < 1 ? MarkCross : MarkDiamond);
        const auto pontos = a.PontosCurva(k);
        if (pontos.empty()) continue;
        // The curve uses the segment's own width, then the width returns to 1 for the next
        // segment's marks.
        m.setLineWidth(t.Espessura);
        m.moveTo(pontos.front().Vazao, pontos.front().Cota);
        for (size_t i = 1; i < pontos.size(); ++i) m.drawTo(pontos[i].Vazao, pontos[i].Cota);
        m.setLineWidth(1);
    }
    // Grid lines fall every second tick on both axes, computed after the ranges are set.
    m.scaleX().setGridDistance(2 * m.scaleX().tickDistance());
    m.scaleY().setGridDistance(2 * m.scaleY().tickDistance());
}

} // namespace tarvo::views
