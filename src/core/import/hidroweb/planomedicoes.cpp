/*
 * Builds the import plan for the gaugings of one consistency level. The rows of that level are
 * kept, sorted by date and time, turned into plan lines and passed to montaPlano. p.linhas keeps
 * the same sorted order as the lines passed, so the plan's indices point into it, as hidroweb.cpp
 * uses them.
 */
#include "import/hidroweb/planomedicoes.h"

#include <algorithm>
#include <tuple>

namespace tarvo::import::hidroweb {

PlanoMedicoes planoMedicoes(const std::vector<Medicao>& lidas, int nivel,
                            const std::string& arquivo) {
    PlanoMedicoes p;
    p.arquivo = arquivo;
    p.nivel = nivel;
    for (auto& m : lidas)
        if (m.nivel == nivel) p.linhas.push_back(m);
    // Stable sort, so rows with the same date and time keep file order.
    std::stable_sort(p.linhas.begin(), p.linhas.end(), [](const Medicao& a, const Medicao& b) {
        return std::tie(a.data, a.hora) < std::tie(b.data, b.hora);
    });
    std::vector<LinhaPlano> linhas;
    linhas.reserve(p.linhas.size());
    for (auto& m : p.linhas) {
        LinhaPlano l;
        // onde names the file line in the plan's messages.
        l.onde = "linha " + std::to_string(m.linha);
        if (m.numero) l.numero = *m.numero;
        l.data = m.data;
        l.cota = m.cota;
        // A zero or negative discharge is left empty in the plan line.
        if (m.vazao && *m.vazao > 0) l.vazao = m.vazao;
        l.area = m.area;
        l.velocidade = m.velocidade;
        linhas.push_back(std::move(l));
    }
    OpcoesPlano o;
    o.repeticaoComAreaEVelocidade = true;
    p.plano = montaPlano(linhas, o);
    return p;
}

} // namespace tarvo::import::hidroweb
