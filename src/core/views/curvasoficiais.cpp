/*
 * Turns the station's official curves into the periods the chart offers and into dashed reference
 * lines drawn on it. periodosOficiais reduces the curves to distinct (level, start, end) periods,
 * and textoPeriodo labels one of them. curvasParaTracar picks the curves that a chosen period
 * calls for, or, with no period chosen, those overlapping the measurement dates.
 * tracarCurvasOficiais then draws the picks on the chart model and puts the caller's pen back
 * afterwards.
 */
#include "views/curvasoficiais.h"

#include <algorithm>
#include <set>

namespace tarvo::views {

std::vector<PeriodoOficial> periodosOficiais(const std::vector<curves::CurvaOficial>& curvas) {
    std::vector<PeriodoOficial> ps;
    for (auto& c : curvas) ps.push_back({c.nivel, c.inicio, c.fim});
    // Sorts by start, then end, then level descending. For equal dates level 2 comes before level
    // 1, and equal triples end up next to each other for std::unique.
    std::sort(ps.begin(), ps.end(), [](const PeriodoOficial& a, const PeriodoOficial& b) {
        if (a.inicio != b.inicio) return a.inicio < b.inicio;
        if (a.fim != b.fim) return a.fim < b.fim;
        return a.nivel > b.nivel;
    });
    // Only exact repeats of the whole triple go: {2,A,B} and {1,A,B} both stay, in that order.
    ps.erase(std::unique(ps.begin(), ps.end()), ps.end());
    return ps;
}

std::string textoPeriodo(const PeriodoOficial& p) {
    return p.inicio.display() + " a " + p.fim.display() +
           (p.nivel == 2 ? " (consistido)" : p.nivel == 1 ? " (bruto)" : "");
}

std::vector<const curves::CurvaOficial*> curvasParaTracar(
    const std::vector<curves::CurvaOficial>& curvas, const std::optional<PeriodoOficial>& periodo,
    const Date& de, const Date& ate) {
    std::vector<const curves::CurvaOficial*> out;
    if (periodo) {
        for (auto& c : curvas)
            if (c.nivel == periodo->nivel && c.inicio == periodo->inicio && c.fim == periodo->fim)
                out.push_back(&c);
        return out;
    }
    // Date pairs that have a level-2 curve. A curve of another level with the same dates is
    // skipped below.
    std::set<std::pair<Date, Date>> consistidos;
    for (auto& c : curvas)
        if (c.nivel == 2) consistidos.insert({c.inicio, c.fim});
    for (auto& c : curvas) {
        // The overlap test is inclusive, so a period ending on the day `de` still counts.
        if (!PeriodoOficial{c.nivel, c.inicio, c.fim}.sobrepoe(de, ate)) continue;
        if (c.nivel != 2 && consistidos.count({c.inicio, c.fim})) continue;
        out.push_back(&c);
    }
    return out;
}

int tracarCurvasOficiais(ChartModel& m, const std::vector<const curves::CurvaOficial*>& curvas,
                         double cotaDe, double cotaAte) {
    const Cor cor = m.dataColor();
    const int largura = m.lineWidth();
    const PenStyle estilo = m.penStyle();
    const int camada = m.layer();
    m.setDataColor(kCorCurvaOficial);
    m.setLineWidth(1);
    m.setPenStyle(PenStyle::Dash);
    m.setLayer(kCamadaCurvasOficiais);
    int linhas = 0;
    // Each piece from linhaCurvaOficial starts with its own moveTo, so pieces are never joined.
    // The returned count is of pieces, not of curves.
    for (auto* c : curvas)
        for (auto& peca : curves::linhaCurvaOficial(*c, cotaDe, cotaAte)) {
            m.moveTo(peca.front().vazao, peca.front().cota);
            for (size_t i = 1; i < peca.size(); ++i) m.drawTo(peca[i].vazao, peca[i].cota);
            ++linhas;
        }
    m.setDataColor(cor);
    m.setLineWidth(largura);
    m.setPenStyle(estilo);
    m.setLayer(camada);
    return linhas;
}

} // namespace tarvo::views
