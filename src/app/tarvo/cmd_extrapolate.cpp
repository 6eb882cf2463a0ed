// Cross-section geometry at a stage, and the extrapolation of a fitted segment:
// tarvo geometry, tarvo extrapolate.
#include <stdexcept>
#include <string>

#include "cli.h"
#include "common/json.h"
#include "common/numtext.h"
#include "db/datamodule.h"
#include "extrapolation/geometria.h"

namespace tarvo::cli {
namespace {

double numero(const std::string& texto, const char* opcao) {
    auto v = parseNumber(texto);
    if (!v) throw UsageError(std::string("valor inválido para ") + opcao + ": " + texto);
    return *v;
}

db::Estacao estacaoPorCodigo(db::TDM& dm, const std::string& texto) {
    auto codigo = parseInteger(texto);
    if (!codigo) throw UsageError("código de estação inválido: " + texto);
    auto e = dm.estacaoPorCodigo(*codigo);
    if (!e) throw Error("Estação " + texto + " não encontrada.");
    return *e;
}

int cmdGeometry(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--station", "--stage"}, {"--json"});
    const double cota = numero(a.required("--stage"), "--stage");
    db::TDM dm;
    dm.open(a.required("--data"));
    const db::Estacao e = estacaoPorCodigo(dm, a.required("--station"));
    const auto pontos = dm.qu_ponto1(e.IdEstacao);
    if (pontos.empty())
        throw Error("A estação " + std::to_string(e.Codigo) + " não tem seção transversal.");

    const auto g = extrapolation::CARGEO(pontos, cota / 100.0);
    if (a.flag("--json")) {
        JsonWriter w;
        w.beginObject();
        w.key("stage").value(cota);
        w.key("area").value(g.Area);
        w.key("hydraulic_radius").value(g.RaioHidraulico);
        w.key("top_width").value(g.LarguraSuperior);
        w.key("wetted_perimeter").value(g.Perimetro);
        w.endObject();
        out(w.str() + "\n");
    } else {
        const auto m = extrapolation::CalcularMargens(pontos);
        out("Cota: " + shortest(cota) + " cm\n");
        out("Área molhada: " + fixed(g.Area, 4) + " m²\n");
        out("Raio hidráulico: " + fixed(g.RaioHidraulico, 4) + " m\n");
        out("Largura superficial: " + fixed(g.LarguraSuperior, 4) + " m\n");
        out("Perímetro molhado: " + fixed(g.Perimetro, 4) + " m\n");
        out("Fator de condução: " + fixed(extrapolation::FatorConducao(g.Area, g.RaioHidraulico), 4) +
            "\n");
        out("Margem inferior: " + shortest(m->Menor) + " cm (esquerda " + shortest(m->Esquerda) +
            ", direita " + shortest(m->Direita) + ")\n");
    }
    return 0;
}

Registrar r1("geometry", "geometry --data DIR --station CODE --stage STAGE_CM [--json]", cmdGeometry);

} // namespace
} // namespace tarvo::cli
