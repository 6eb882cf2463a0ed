#include "extrapolation/geometria.h"

#include <algorithm>
#include <cmath>

namespace tarvo::extrapolation {

std::vector<db::Ponto> EmOrdemDeDistancia(std::vector<db::Ponto> pontos) {
    std::stable_sort(pontos.begin(), pontos.end(),
                     [](const db::Ponto& a, const db::Ponto& b) { return a.X < b.X; });
    return pontos;
}

std::vector<Vertice> ContornoMolhado(const std::vector<db::Ponto>& entrada, double h) {
    const std::vector<db::Ponto> pontos = EmOrdemDeDistancia(entrada);
    std::vector<Vertice> v;
    for (size_t k = 0; k < pontos.size(); ++k) {
        const double x = pontos[k].X;
        const double y = pontos[k].Y / 100.0;
        if (y > h) {
            // Dry point: close the wet stretch that ends here at the water line.
            if (!v.empty() && v.back().y < h) {
                const double xp = pontos[k - 1].X;
                const double yp = pontos[k - 1].Y / 100.0;
                v.push_back({xp + (x - xp) * (h - yp) / (y - yp), h});
            }
        } else {
            // Wet point: open a wet stretch coming down from a dry point.
            if (k > 0) {
                const double xp = pontos[k - 1].X;
                const double yp = pontos[k - 1].Y / 100.0;
                if (yp > h && y != h) v.push_back({x - (x - xp) * (h - y) / (yp - y), h});
            }
            v.push_back({x, y});
        }
    }
    return v;
}

Geometria CARGEO(const std::vector<db::Ponto>& pontos, double h) {
    Geometria g;
    if (pontos.empty()) return g;

    // The lowest elevation of the whole section, dry points included.
    double ymin = pontos[0].Y / 100.0;
    for (const auto& p : pontos) ymin = std::min(ymin, p.Y / 100.0);

    // At or below the lowest point there is no water: no area, no width and
    // no perimeter, hence no radius.
    if (!(h > ymin)) return g;

    const std::vector<Vertice> v = ContornoMolhado(pontos, h);
    const size_t n = v.size();
    if (n < 2) return g;

    // Area under the bed down to ymin, and the outermost vertices.
    double s = 0;
    double xmin = v[0].x, xmax = v[0].x;
    size_t iL = 0, iR = n - 1;
    for (size_t k = 1; k < n; ++k) {
        s += ((v[k - 1].y - ymin) + (v[k].y - ymin)) / 2.0 * (v[k].x - v[k - 1].x);
        if (v[k].x < xmin) { xmin = v[k].x; iL = k; }
        if (v[k].x > xmax) { xmax = v[k].x; iR = k; }
    }
    // The rectangle from ymin up to h across the outline, less the part under
    // the bed. A stretch between two crossings (an island, a bank above h)
    // counts as solid and drops out.
    g.Area = (h - ymin) * (xmax - xmin) - s;

    // Top width: move the ends inward past stretches lying on the water line,
    // then leave out the dry stretches between them. Equality is exact.
    auto naLinha = [&](size_t a, size_t b) { return v[a].y == h && v[b].y == h; };
    double xL = xmin, xR = xmax;
    while (iL + 1 < n && naLinha(iL, iL + 1)) xL = v[++iL].x;
    while (iR > 0 && naLinha(iR, iR - 1)) xR = v[--iR].x;
    double lacunas = 0;
    for (size_t k = iL + 1; k <= iR && k < n; ++k)
        if (naLinha(k - 1, k)) lacunas += v[k].x - v[k - 1].x;
    g.LarguraSuperior = xR - xL - lacunas;

    // Wetted perimeter, without the stretches along the water line.
    double p = 0;
    for (size_t k = 1; k < n; ++k) {
        if (naLinha(k - 1, k)) continue;
        const double dx = v[k - 1].x - v[k].x, dy = v[k - 1].y - v[k].y;
        p += std::sqrt(dx * dx + dy * dy);
    }
    g.Perimetro = p;
    g.RaioHidraulico = p > 0 ? g.Area / p : 0.0;
    return g;
}

double FatorConducao(double area, double raio) {
    if (!(raio > 0)) return 0.0;
    return area * std::exp(kExpoenteRaio * std::log(raio));
}

std::optional<Margens> CalcularMargens(const std::vector<db::Ponto>& pontos) {
    if (pontos.empty()) return std::nullopt;
    // The lowest point; among equals the one farthest along the section.
    double yBaixo = pontos[0].Y, meio = pontos[0].X;
    for (const auto& p : pontos) {
        if (p.Y < yBaixo || (p.Y == yBaixo && p.X > meio)) {
            yBaixo = p.Y;
            meio = p.X;
        }
    }
    Margens m;
    m.Meio = meio;
    std::optional<double> esq, dir;
    for (const auto& p : pontos) {
        if (p.X < meio) esq = esq ? std::max(*esq, p.Y) : p.Y;
        else if (p.X > meio) dir = dir ? std::max(*dir, p.Y) : p.Y;
    }
    // An empty side reads as 0, like an empty maximum of the table.
    m.Esquerda = esq.value_or(0.0);
    m.Direita = dir.value_or(0.0);
    m.Menor = m.Direita > m.Esquerda ? m.Esquerda : m.Direita;
    return m;
}

} // namespace tarvo::extrapolation
