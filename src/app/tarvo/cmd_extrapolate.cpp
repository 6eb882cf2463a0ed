// Cross-section geometry at a stage, and the extrapolation of a fitted segment:
// tarvo geometry, tarvo extrapolate.
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli.h"
#include "common/json.h"
#include "common/numtext.h"
#include "curves/curvefile.h"
#include "db/datamodule.h"
#include "extrapolation/extrapolacoes.h"
#include "extrapolation/geometria.h"
#include "curves/validacao.h"
#include "fitting/analise.h"

namespace tarvo::cli {
namespace {

// Reads a numeric option within numeroOpcao's default range of -1e9 to 1e9. A non-finite or
// out-of-range value becomes a usage error naming the option.
double numero(const std::string& texto, const char* opcao) { return numeroOpcao(texto, opcao); }

// A non-integer code is a UsageError. A valid code with no matching station is an Error.
db::Estacao estacaoPorCodigo(db::TDM& dm, const std::string& texto) {
    auto codigo = parseInteger(texto);
    if (!codigo) throw UsageError("código de estação inválido: " + texto);
    auto e = dm.estacaoPorCodigo(*codigo);
    if (!e) throw Error("Estação " + texto + " não encontrada.");
    return *e;
}

int cmdGeometry(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--station", "--stage"}, {"--json"});
    // Any positional word is rejected here, before the data directory is opened.
    if (!a.positional().empty()) throw UsageError("argumento inesperado: " + a.positional()[0]);
    const double cota = numero(a.required("--stage"), "--stage");
    db::TDM dm;
    dm.open(a.required("--data"));
    const db::Estacao e = estacaoPorCodigo(dm, a.required("--station"));
    const auto pontos = dm.qu_ponto1(e.IdEstacao);
    // A station without cross-section points is reported as an Error rather than given a zero
    // geometry.
    if (pontos.empty())
        throw Error("A estação " + std::to_string(e.Codigo) + " não tem seção transversal.");

    // --stage is in centimetres, and CARGEO receives it divided by 100, the metres the output
    // figures use: 250 cm is passed as 2.5.
    const auto g = extrapolation::CARGEO(pontos, cota / 100.0);
    if (a.flag("--json")) {
        JsonWriter w;
        w.beginObject();
        // The JSON stage is the value given on the command line, still in cm. The other four
        // figures come straight from CARGEO.
        w.key("stage").value(cota);
        w.key("area").value(g.Area);
        w.key("hydraulic_radius").value(g.RaioHidraulico);
        w.key("top_width").value(g.LarguraSuperior);
        w.key("wetted_perimeter").value(g.Perimetro);
        w.endObject();
        out(w.str() + "\n");
    } else {
        // The margins are computed only for the text output; the JSON object carries no margin
        // fields.
        const auto m = extrapolation::CalcularMargens(pontos);
        out("Cota: " + shortest(cota) + " cm\n");
        out("Área molhada: " + fixed(g.Area, 4) + " m²\n");
        out("Raio hidráulico: " + fixed(g.RaioHidraulico, 4) + " m\n");
        out("Largura superficial: " + fixed(g.LarguraSuperior, 4) + " m\n");
        out("Perímetro molhado: " + fixed(g.Perimetro, 4) + " m\n");
        // The conveyance factor is computed from the area and hydraulic radius just obtained. The
        // help text gives it as A·R^0,666.
        out("Fator de condução: " + fixed(extrapolation::FatorConducao(g.Area, g.RaioHidraulico), 4) +
            "\n");
        out("Margem inferior: " + shortest(m->Menor) + " cm (esquerda " + shortest(m->Esquerda) +
            ", direita " + shortest(m->Direita) + ")\n");
    }
    return 0;
}

// Loads a curve file into a fresh analysis of the station it names, as the
// "Carregar curvas" command does.
// The command line writes and reads numbers with a decimal point.
void carregarCurvas(fitting::Analise& analise, const std::string& arquivo) {
    // The segment count that CarregarCurvas returns is not used here.
    curves::CarregarCurvas(analise, arquivo);
}

// Maps a method code back to the name --method accepts. Any code other than the logarithmic or
// Stevens code reads as "manning".
const char* nomeMetodo(int metodo) {
    switch (metodo) {
    case fitting::ExtrapLogaritmica: return "log";
    case fitting::ExtrapStevens: return "stevens";
    default: return "manning";
    }
}

void escreverJson(const fitting::tExtrapolacao& q, int segmento) {
    // Area and conveyance come from the cross-section, so for the logarithmic method both are
    // written as null. k is written only for Manning and is null otherwise.
    const bool secao = q.Metodo != fitting::ExtrapLogaritmica;
    JsonWriter w;
    w.beginObject();
    w.key("method").value(nomeMetodo(q.Metodo));
    w.key("segment").value(segmento);
    w.key("k");
    if (q.Metodo == fitting::ExtrapManning)
        w.value(q.KManning);
    else
        w.null();
    w.key("points").beginArray();
    // Exactly kPontosExtrapolacao points are written. Index j is read in step from
    // PontosExtrapolados, AreaMolhada and FatorConducao.
    for (int j = 0; j < fitting::kPontosExtrapolacao; ++j) {
        const auto& p = q.PontosExtrapolados[j];
        w.beginObject();
        w.key("stage").value(p.Cota);
        w.key("discharge").value(p.Vazao);
        w.key("area");
        if (secao) w.value(q.AreaMolhada[j]); else w.null();
        w.key("conveyance");
        if (secao) w.value(q.FatorConducao[j]); else w.null();
        w.endObject();
    }
    w.endArray();
    w.endObject();
    out(w.str() + "\n");
}

void escreverTexto(const fitting::tExtrapolacao& q, int segmento, const fitting::Analise& analise,
                   const extrapolation::KManningMedicoes* k) {
    // nomes is indexed directly by q.Metodo. It has an empty entry at index 0, ahead of the three
    // method names.
    static const char* nomes[] = {"", "logarítmica", "Stevens", "Manning"};
    const bool secao = q.Metodo != fitting::ExtrapLogaritmica;
    // The heading's final stage is taken from the last extrapolated point.
    std::string t = "Extrapolação " + std::string(nomes[q.Metodo]) + " do trecho " +
                    std::to_string(segmento) + " até " +
                    shortest(q.PontosExtrapolados.back().Cota) + " cm";
    if (q.Metodo == fitting::ExtrapManning) t += ", K = " + shortest(q.KManning);
    t += "\n";
    t += secao ? "Cota\tVazão\tÁrea\tFator de condução\n" : "Cota\tVazão\n";
    for (int j = 0; j < fitting::kPontosExtrapolacao; ++j) {
        const auto& p = q.PontosExtrapolados[j];
        t += shortest(p.Cota) + "\t" + fixed(p.Vazao, 3);
        if (secao) t += "\t" + fixed(q.AreaMolhada[j], 2) + "\t" + fixed(q.FatorConducao[j], 3);
        t += "\n";
    }
    if (k) {
        // The K that reproduces each measurement, to help choose the one to use.
        t += "\nK das medições\nNúmero\tCota\tVazão\tK\n";
        // KMedicao is walked in step with analise.Medidas, pairing the K at position i with
        // measurement i.
        for (size_t i = 0; i < k->KMedicao.size(); ++i) {
            const auto& m = analise.Medidas[i];
            t += shortest(m.Numero) + "\t" + shortest(m.Cota) + "\t" + fixed(m.Vazao, 3) + "\t" +
                 fixed(k->KMedicao[i], 4) + "\n";
        }
    }
    out(t);
}

int cmdExtrapolate(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--curves", "--segment", "--method", "--to", "--k"}, {"--json"});
    const std::string metodo = a.required("--method");
    // Every argument is checked before the data directory is opened, so a malformed command
    // touches no data.
    if (metodo != "log" && metodo != "stevens" && metodo != "manning")
        throw UsageError("método desconhecido: " + metodo + " (log, stevens ou manning)");
    const std::string textoTrecho = a.required("--segment");
    const auto lido = parseInteger(textoTrecho);
    if (!lido || *lido < 1 || *lido > curves::kMaxTrechosArquivo)
        throw UsageError("número de trecho inválido: " + textoTrecho + " (de 1 a " +
                         std::to_string(curves::kMaxTrechosArquivo) + ")");
    const int segmento = static_cast<int>(*lido);
    const double alvo = numero(a.required("--to"), "--to");
    std::optional<double> k;
    // --k is parsed whenever it is present. Its presence must then match the method: manning needs
    // it, and log and stevens refuse it.
    if (auto tk = a.option("--k")) k = numero(*tk, "--k");
    if (metodo == "manning" && !k) throw UsageError("o método de Manning precisa de --k K");
    if (metodo != "manning" && k) throw UsageError("--k só vale para o método de Manning");
    const std::string arquivo = a.required("--curves");
    // Positionals are checked last, after all required options have been read.
    if (!a.positional().empty()) throw UsageError("argumento inesperado: " + a.positional()[0]);

    db::TDM dm;
    dm.open(a.required("--data"));
    fitting::Analise analise(dm);
    analise.Avisar = [](const std::string& m, const std::string&) { std::cerr << m << "\n"; };
    // limpeza is declared after the analysis and the data module, so it is destroyed before them
    // on any exit, including an exception while loading or extrapolating. It then removes the
    // mandatory-point rows of whatever station the analysis holds at that moment.
    LimpezaObrigatorios limpeza{analise};

    carregarCurvas(analise, arquivo);
    const int s = segmento;
    const uint32_t cor = 0; // the command line draws nothing
    int q = 0;
    // kMedicao stays empty except with manning. In that case it keeps the preparation step's K for
    // each measurement, and the text report uses it.
    std::optional<extrapolation::KManningMedicoes> kMedicao;
    if (metodo == "log") {
        q = extrapolation::ExtrapolarLogaritmica(analise, s, alvo, cor);
    } else if (metodo == "stevens") {
        q = extrapolation::ExtrapolarStevens(analise, s, alvo, cor);
    } else {
        auto preparo = extrapolation::PrepararManning(analise, s, alvo, cor);
        kMedicao = preparo.K;
        q = extrapolation::ConcluirManning(analise, preparo, *k);
    }
    // registro is the record that the extrapolation call just added, found at position q - 1
    // because q counts from 1.
    const auto& registro = analise.Extrapolacoes[static_cast<size_t>(q - 1)];
    if (a.flag("--json"))
        escreverJson(registro, s);
    else
        escreverTexto(registro, s, analise, kMedicao ? &*kMedicao : nullptr);
    return 0;
}

// Both commands register when this file's statics are initialised; the details strings are the
// extra --help text.
Registrar r1("geometry", "geometry --data DIR --station CODE --stage STAGE_CM [--json]", cmdGeometry,
             "A geometria da seção transversal da estação na cota dada.\n"
             "  --stage STAGE_CM     cota em cm\n"
             "Saída: área molhada (m²), raio hidráulico (m), largura superficial (m), perímetro\n"
             "molhado (m) e fator de condução A·R^0,666.");
Registrar r2("extrapolate",
             "extrapolate --data DIR --curves CURVEFILE --segment N --method log|stevens|manning "
             "--to STAGE_CM [--k K] [--json]",
             cmdExtrapolate,
             "Estende um trecho de um arquivo de curvas acima das medições.\n"
             "  --segment N          o número do trecho no arquivo de curvas\n"
             "  --method             log (logarítmico), stevens (A·R^0,666 da seção) ou manning\n"
             "  --to STAGE_CM        cota final da extrapolação, em cm\n"
             "  --k K                coeficiente K de Manning (só com --method manning)\n"
             "Saída: cotas em cm, vazões em m³/s, áreas em m².");

} // namespace
} // namespace tarvo::cli
