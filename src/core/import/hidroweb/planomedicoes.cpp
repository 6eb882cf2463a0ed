#include "import/hidroweb/planomedicoes.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace tarvo::import::hidroweb {

PlanoMedicoes planoMedicoes(const std::vector<Medicao>& lidas, int nivel,
                            const std::string& arquivo) {
    PlanoMedicoes p;
    p.arquivo = arquivo;
    p.nivel = nivel;
    // An exact copy repeats every measured value; only its number differs.
    using Chave = std::tuple<Date, std::string, double, double, std::optional<double>,
                             std::optional<double>, std::optional<double>, std::optional<double>>;
    std::map<Chave, long> vistas;
    std::vector<const Medicao*> uteis;
    int32_t maior = 0;
    for (auto& m : lidas) {
        if (m.nivel != nivel) continue;
        std::string motivo;
        if (!m.cota)
            motivo = "sem cota";
        else if (!m.vazao || *m.vazao <= 0)
            motivo = "sem vazão";
        else {
            auto [it, nova] =
                vistas.emplace(Chave{m.data, m.hora, *m.cota, *m.vazao, m.area, m.velocidade,
                                    m.largura, m.profundidade},
                              m.linha);
            if (!nova) motivo = "cópia exata da linha " + std::to_string(it->second);
        }
        if (!motivo.empty()) {
            p.puladas.push_back(MedicaoPulada{m.linha, m.numero, m.data, motivo});
            continue;
        }
        uteis.push_back(&m);
        if (m.numero) maior = std::max(maior, *m.numero);
    }
    std::stable_sort(uteis.begin(), uteis.end(), [](const Medicao* a, const Medicao* b) {
        return std::tie(a->data, a->hora, a->numero) < std::tie(b->data, b->hora, b->numero);
    });
    std::set<int32_t> usados;
    for (auto* m : uteis) {
        MedicaoPlano q{m->linha, 0, m->data, *m->cota, *m->vazao, m->area, m->velocidade};
        if (m->numero && usados.insert(*m->numero).second) {
            q.numero = *m->numero;
        } else {
            q.numero = ++maior;
            usados.insert(q.numero);
            p.renumeradas.push_back(MedicaoRenumerada{m->linha, m->numero, q.numero, m->data});
        }
        p.importar.push_back(q);
    }
    return p;
}

} // namespace tarvo::import::hidroweb
