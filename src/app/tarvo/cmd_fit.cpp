// Rating-curve fitting from the command line: one segment fitted to a
// station's measurements, or the segments of a curve file rebuilt: tarvo fit.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "common/date.h"
#include "common/json.h"
#include "common/numtext.h"
#include "curves/curvefile.h"
#include "db/datamodule.h"
#include "fitting/analise.h"
#include "fitting/formato.h"

namespace tarvo::cli {
namespace {

using fitting::Analise;

// Reads a numeric option within numeroOpcao's default range of -1e9 to 1e9, or fails with a usage
// error that names the option.
double numero(const std::string& texto, const char* opcao) { return numeroOpcao(texto, opcao); }

// Parses a dd/mm/yyyy date and rejects one that fails valid(). It returns the date rendered again
// by display(), so that form, not the typed text, reaches the query fragment and the label.
std::string data(const std::string& texto, const char* opcao) {
    auto d = Date::fromDisplay(texto);
    if (!d || !d->valid()) throw UsageError(std::string("data inválida para ") + opcao + ": " + texto);
    return d->display();
}

// Splits on every colon and keeps empty pieces. "stage:100:" gives "stage", "100" and "", which is
// three parts. A text without a colon gives one part.
std::vector<std::string> partes(const std::string& s) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        size_t p = s.find(':', pos);
        out.push_back(s.substr(pos, p == std::string::npos ? std::string::npos : p - pos));
        if (p == std::string::npos) break;
        pos = p + 1;
    }
    return out;
}

// Maps the TYPE word of --exclude to the analysis's criterion kind. Any other word is a usage
// error that lists the accepted names.
int tipoExclusao(const std::string& nome) {
    static const std::pair<const char*, int> tipos[] = {
        {"date", fitting::ExclPeriodo},    {"stage", fitting::ExclCota},
        {"discharge", fitting::ExclVazao}, {"area", fitting::ExclArea},
        {"number", fitting::ExclMedicoes}, {"velocity", fitting::ExclVelocidade}};
    for (auto& [n, t] : tipos)
        if (nome == n) return t;
    throw UsageError("tipo de critério de exclusão desconhecido: " + nome +
                     " (date, stage, discharge, area, number, velocity)");
}

// Writes the value, or JSON null when the optional is empty.
void opcional(JsonWriter& w, const std::optional<double>& v) {
    if (v) w.value(*v); else w.null();
}

// "diagnostics" of a segment: every figure, null where it is undefined.
void escreverDiagnostico(JsonWriter& w, const fitting::DiagnosticoTrecho& d) {
    w.key("diagnostics").beginObject();
    w.key("n").value(d.N);
    // The power-law figures (σ of ln Q, the h0 interval and optimum, the sign and runs tests, and
    // the out-of-fit list) are written only for AlgPotencial. A polynomial segment goes straight
    // to the deviation figures.
    const bool potencia = d.Algoritmo == fitting::AlgPotencial;
    if (potencia) {
        w.key("sigma_lnq");
        opcional(w, d.SigmaLnQ);
        w.key("h0_interval_m");
        // The interval is null as a whole when it is undefined. When it is defined, either end can
        // still be null on its own.
        if (d.IntervaloH0Definido) {
            w.beginArray();
            opcional(w, d.H0Inferior);
            opcional(w, d.H0Superior);
            w.endArray();
        } else {
            w.null();
        }
        w.key("h0_optimum_m");
        opcional(w, d.H0Otimo);
        w.key("sign_test").beginObject();
        w.key("positive").value(d.Sinais.Positivos);
        w.key("negative").value(d.Sinais.Negativos);
        w.key("p").value(d.Sinais.P);
        w.endObject();
        w.key("runs_test").beginObject();
        w.key("runs").value(d.Sequencias.Sequencias);
        w.key("z");
        opcional(w, d.Sequencias.Z);
        w.key("p");
        opcional(w, d.Sequencias.P);
        w.endObject();
        w.key("out_of_fit").beginArray();
        // ForaDoAjuste holds size_t positions, which are cast to long long for the writer.
        for (size_t i : d.ForaDoAjuste) w.value(static_cast<long long>(i));
        w.endArray();
    }
    w.key("mean_deviation_pct");
    opcional(w, d.DesvioMedio);
    w.key("median_abs_deviation_pct");
    opcional(w, d.DesvioAbsMediano);
    w.key("within_5pct");
    opcional(w, d.Dentro5);
    w.key("within_10pct");
    opcional(w, d.Dentro10);
    w.key("warnings").beginArray();
    // JSON lists warnings by their codes, while the text form prints them through TextosAvisos.
    for (const auto& x : d.Avisos) w.value(x.Codigo);
    w.endArray();
    w.endObject();
}

// Formats an optional figure with the given number of decimals, or prints kIndefinido when it is
// empty.
std::string texto(const std::optional<double>& v, int decimais) {
    return v ? fixed(*v, decimais) : std::string(fitting::kIndefinido);
}

// The diagnostics and warnings of a segment as text lines.
void escreverDiagnosticoTexto(const fitting::DiagnosticoTrecho& d) {
    std::string l = "  n = " + std::to_string(d.N);
    if (d.Algoritmo == fitting::AlgPotencial) {
        l += "   s(ln Q) = " + texto(d.SigmaLnQ, 4) + "   h0 95%: ";
        if (!d.IntervaloH0Definido)
            l += fitting::kIndefinido;
        else
            l += "[" + (d.H0Inferior ? fixed(*d.H0Inferior, 3) : std::string("-inf")) + ", " +
                 (d.H0Superior ? fixed(*d.H0Superior, 3) : std::string("aberto")) + "] m";
    }
    out(l + "\n");
    out("  desvio médio " + texto(d.DesvioMedio, 2) + " %, mediana |desvio| " +
        texto(d.DesvioAbsMediano, 2) + " %, dentro de ±5 % " +
        (d.Dentro5 ? fixed(*d.Dentro5 * 100, 1) + " %" : std::string(fitting::kIndefinido)) +
        ", dentro de ±10 % " +
        (d.Dentro10 ? fixed(*d.Dentro10 * 100, 1) + " %" : std::string(fitting::kIndefinido)) + "\n");
    if (d.Algoritmo == fitting::AlgPotencial)
        out("  sinais +" + std::to_string(d.Sinais.Positivos) + " −" + std::to_string(d.Sinais.Negativos) +
            " (p = " + fixed(d.Sinais.P, 4) + "), sequências " + std::to_string(d.Sequencias.Sequencias) +
            " (z = " + texto(d.Sequencias.Z, 3) + ", p = " + texto(d.Sequencias.P, 4) + ")\n");
    for (const auto& x : fitting::TextosAvisos(d.Avisos)) out("  " + x + "\n");
}

void escreverJson(const Analise& a) {
    JsonWriter w;
    w.beginObject();
    w.key("station").value(static_cast<long long>(a.EstacaoAtual().Codigo));
    w.key("segments").beginArray();
    // Segments are visited from 1 to NumTrechos, the numbering that Trecho and Diagnostico take.
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        const auto& t = a.Trecho(k);
        w.beginObject();
        w.key("number").value(k);
        const bool poli = t.Algoritmo == fitting::AlgPolinomial;
        w.key("algorithm").value(poli ? "polynomial" : "power");
        if (poli) {
            w.key("degree").value(t.Grau);
            w.key("coefficients").beginArray();
            // Coefficients 0..Grau are written, capped at kNumCoeficientes. Because of max(Grau,
            // 0), a negative Grau still writes c0: with Grau = -1, only j = 0 runs.
            for (int j = 0; j <= std::max(t.Grau, 0) && j < fitting::kNumCoeficientes; ++j)
                w.value(t.ParmPoli[j]);
            w.endArray();
            // The form the program evaluates: Σ c_j·((h − center)/scale)^j.
            if (t.PoliEscala > 0 && t.Grau >= 0) {
                w.key("center").value(t.PoliCentro);
                w.key("scale").value(t.PoliEscala);
                w.key("centred_coefficients").beginArray();
                for (int j = 0; j <= t.Grau && j < fitting::kNumCoeficientes; ++j) w.value(t.PoliCentrado[j]);
                w.endArray();
            }
        } else {
            // The power-law fields are written under the JSON names h0, k, m and r, taken from H0,
            // A, N and R.
            w.key("h0").value(t.H0);
            w.key("k").value(t.A);
            w.key("m").value(t.N);
            w.key("r").value(t.R);
        }
        w.key("stage_min").value(t.CotaMin);
        w.key("stage_max").value(t.CotaMax);
        w.key("discharge_min").value(t.VazaoMin);
        w.key("discharge_max").value(t.VazaoMax);
        w.key("stage_initial").value(t.CotaInic);
        w.key("points").value(t.NumPontos());
        const auto d = a.Diagnostico(k);
        escreverDiagnostico(w, d);
        w.key("deviations").beginArray();
        for (const auto& m : t.Pontos) {
            w.beginObject();
            w.key("number").value(m.Numero);
            w.key("stage").value(m.Cota);
            w.key("discharge").value(m.Vazao);
            // When VazaoCalculadaOpcional gives no value, both computed and deviation are null.
            // The deviation is a percentage of the measured discharge: measured 50 and computed 52
            // gives (52 − 50)/50·100 = 4.
            auto qc = fitting::VazaoCalculadaOpcional(t, m.Cota);
            if (qc) w.key("computed").value(*qc); else w.key("computed").null();
            if (qc && m.Vazao != 0)
                w.key("deviation").value((*qc - m.Vazao) / m.Vazao * 100.0);
            else
                w.key("deviation").null();
            w.endObject();
        }
        w.endArray();
        w.endObject();
    }
    w.endArray();
    w.endObject();
    out(w.str() + "\n");
}

void escreverTexto(const Analise& a) {
    const auto& e = a.EstacaoAtual();
    out("Estação " + std::to_string(e.Codigo) + " " + e.Descricao + "\n");
    if (a.NumTrechos() == 0) out("Nenhum trecho.\n");
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        const auto& t = a.Trecho(k);
        out("\nTrecho " + std::to_string(k) + ": " + fitting::DescricaoAlgoritmo(t) + ", " +
            std::to_string(t.NumPontos()) + " pontos\n");
        if (t.Algoritmo == fitting::AlgPolinomial) {
            // The singular note is printed before the coefficients, which are still listed, from
            // c0 up to Grau.
            if (t.Grau < 0) out("  sistema singular: sem termos polinomiais\n");
            for (int j = 0; j <= std::max(t.Grau, 0) && j < fitting::kNumCoeficientes; ++j)
                out("  c" + std::to_string(j) + " = " + shortest(t.ParmPoli[j]) + "\n");
        } else {
            out("  Q = k·(h/100 − h0)^m   h0 = " + shortest(t.H0) + " m   k = " + shortest(t.A) +
                "   m = " + shortest(t.N) + "   R = " + shortest(t.R) + "\n");
        }
        escreverDiagnosticoTexto(a.Diagnostico(k));
        out("  cotas " + fixed(t.CotaMin, 2) + " a " + fixed(t.CotaMax, 2) + " cm, vazões " +
            fixed(t.VazaoMin, 2) + " a " + fixed(t.VazaoMax, 2) + " m³/s, cota inicial " +
            fixed(t.CotaInic, 2) + " cm\n");
        out("  Número       Cota      Vazão       Calc     Desvio\n");
        for (const auto& m : t.Pontos) {
            auto qc = fitting::VazaoCalculadaOpcional(t, m.Cota);
            std::string d = "---";
            if (qc && m.Vazao != 0) d = Analise::TextoDesvio((*qc - m.Vazao) / m.Vazao * 100.0);
            // A zero measured discharge, or a polynomial with a negative degree, replaces any
            // computed deviation with kDesvioIndefinido, even when qc has a value.
            if (m.Vazao == 0 || (t.Algoritmo == fitting::AlgPolinomial && t.Grau < 0))
                d = fitting::kDesvioIndefinido;
            // Each table row is formatted into a 160-byte buffer. snprintf cuts a longer row at
            // 159 characters.
            char linha[160];
            std::snprintf(linha, sizeof linha, "  %6s %10s %10s %10s %10s%s%s\n", shortest(m.Numero).c_str(),
                          fixed(m.Cota, 2).c_str(), fixed(m.Vazao, 2).c_str(),
                          qc ? fixed(*qc, 2).c_str() : "---", d.c_str(),
                          m.Ponto_obrigatorio != 0 ? "  (ponto obrigatório)" : "",
                          fitting::ForaDoAjuste(t, m) ? "  (fora do ajuste)" : "");
            out(linha);
        }
    }
}

// The steps run in this order: pull out the repeated options, parse the rest, take either the
// curve-file path or the new-fit path, validate every input, then open the temporary transaction,
// start the analysis, apply exclusions, add the segment, save and print.
int cmdFit(const std::vector<std::string>& args) {
    // --exclude and --mandatory may be repeated: take them out first.
    std::vector<std::string> resto, exclusoes, obrigatorios;
    // Each --exclude or --mandatory takes the next word whatever it is, so "--exclude --json"
    // takes "--json" as the criterion. Only the remaining words reach ArgList.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--exclude" || args[i] == "--mandatory") {
            if (i + 1 >= args.size()) throw UsageError("falta o valor de " + args[i]);
            (args[i] == "--exclude" ? exclusoes : obrigatorios).push_back(args[i + 1]);
            ++i;
        } else {
            resto.push_back(args[i]);
        }
    }
    ArgList a(resto,
              {"--data", "--station", "--power", "--poly", "--stage-from", "--stage-to",
               "--discharge-from", "--discharge-to", "--date-from", "--date-to", "--save", "--curves"},
              {"--json", "--refine-h0"});
    if (!a.positional().empty()) throw UsageError("argumento inesperado: " + a.positional()[0]);
    const bool json = a.flag("--json");

    db::TDM dm;
    dm.open(a.required("--data"));
    Analise analise(dm);
    analise.Avisar = [](const std::string& m, const std::string&) { std::cerr << m << "\n"; };

    // --curves rebuilds the segments from a file. It refuses every option of the fitting path, so
    // the two forms never mix.
    if (auto arquivo = a.option("--curves")) {
        for (const char* o : {"--station", "--power", "--poly", "--stage-from", "--stage-to",
                              "--discharge-from", "--discharge-to", "--date-from", "--date-to", "--save"})
            if (a.option(o)) throw UsageError(std::string(o) + " não se usa com --curves");
        if (!exclusoes.empty() || !obrigatorios.empty())
            throw UsageError("--exclude e --mandatory não se usam com --curves");
        if (a.flag("--refine-h0"))
            throw UsageError("--refine-h0 não se usa com --curves (o arquivo guarda a opção de cada trecho)");
        curves::CarregarCurvas(analise, *arquivo);
        // The guard is created once the file's station is loaded. It removes that station's
        // mandatory-point rows when this branch returns.
        LimpezaObrigatorios limpeza{analise};
        if (json) escreverJson(analise); else escreverTexto(analise);
        return 0;
    }

    const std::string codigoTexto = a.required("--station");
    const auto potencia = a.option("--power");
    const auto poli = a.option("--poly");
    // Exactly one of --power and --poly must be given; both or neither is a usage error.
    if (potencia.has_value() == poli.has_value()) throw UsageError("use --power H0_CM ou --poly DEGREE");

    auto codigo = parseInteger(codigoTexto);
    if (!codigo) throw UsageError("código de estação inválido: " + codigoTexto);
    auto estacao = dm.estacaoPorCodigo(*codigo);
    if (!estacao) throw Error("Estação " + codigoTexto + " não encontrada.");

    fitting::PedidoTrecho pedido;
    if (potencia) {
        // The h0 start must be whole centimetres. It is parsed once here for that message, then
        // again through inteiroOpcao, which also enforces the range ±1000000.
        auto h0 = parseInteger(*potencia);
        if (!h0) throw UsageError("h0 inicial inválido (centímetros inteiros): " + *potencia);
        pedido.Algoritmo = fitting::AlgPotencial;
        pedido.Parm = inteiroOpcao(*potencia, "--power", -1000000, 1000000);
        pedido.RefinarH0 = a.flag("--refine-h0");
    } else {
        if (a.flag("--refine-h0")) throw UsageError("--refine-h0 só se usa com --power");
        auto g = parseInteger(*poli);
        // A degree that does not parse or that fails ValidarGrau raises an Error with the
        // kGrauInvalido message and the kCaptionAtencao caption, not a UsageError.
        if (!g || !fitting::ValidarGrau(double(*g)).empty())
            throw Error(fitting::msg::kGrauInvalido, fitting::msg::kCaptionAtencao);
        pedido.Algoritmo = fitting::AlgPolinomial;
        pedido.Parm = static_cast<int>(*g);
    }
    // Bounds in the order of the criteria dialog: period, stages, discharges.
    if (auto v = a.option("--date-from")) {
        // Each bound adds a query fragment and a label. The order of these blocks fixes the order
        // of pedido.Limites.
        const auto d = data(*v, "--date-from");
        pedido.Limites.push_back({fitting::FragmentoPeriodoInicio(d), "a partir de " + d});
    }
    if (auto v = a.option("--date-to")) {
        const auto d = data(*v, "--date-to");
        pedido.Limites.push_back({fitting::FragmentoPeriodoFim(d), "até  " + d});
    }
    if (auto v = a.option("--stage-from")) {
        const double c = numero(*v, "--stage-from");
        pedido.Limites.push_back({fitting::FragmentoCotaInicio(c), "iniciando na cota " + shortest(c)});
    }
    if (auto v = a.option("--stage-to")) {
        const double c = numero(*v, "--stage-to");
        pedido.Limites.push_back({fitting::FragmentoCotaFim(c), "até a cota " + shortest(c)});
    }
    if (auto v = a.option("--discharge-from")) {
        const double q = numero(*v, "--discharge-from");
        pedido.Limites.push_back({fitting::FragmentoVazaoInicio(q), "iniciando na vazão " + shortest(q)});
    }
    if (auto v = a.option("--discharge-to")) {
        const double q = numero(*v, "--discharge-to");
        pedido.Limites.push_back({fitting::FragmentoVazaoFim(q), "até a vazão " + shortest(q)});
    }
    // Each --mandatory is STAGE:DISCHARGE:WEIGHT. For example, "250:12.5:3" gives stage 250 cm,
    // discharge 12.5 m³/s and weight 3. A wrong number of parts or a non-integer weight is a usage
    // error, and a message from ValidarPontoObrigatorio becomes an Error.
    for (const auto& m : obrigatorios) {
        const auto p = partes(m);
        if (p.size() != 3) throw UsageError("ponto obrigatório deve ser COTA:VAZÃO:PESO: " + m);
        auto peso = parseInteger(p[2]);
        if (!peso) throw UsageError("peso inválido: " + p[2]);
        fitting::PontoObrigatorio po{numero(p[0], "--mandatory"), numero(p[1], "--mandatory"),
                                     inteiroOpcao(p[2], "o peso de --mandatory", -1000000, 1000000)};
        const std::string problema = fitting::ValidarPontoObrigatorio(po);
        if (!problema.empty()) throw Error(problema, "");
        pedido.PontosObrigatorios.push_back(po);
    }
    std::vector<fitting::CriterioExclusao> criterios;
    // The LOW and HIGH bounds stay as text, and ValidarCriterioExclusao checks them against the
    // kind. For example, "stage:100:300" excludes stages from 100 to 300 cm. Any problem it
    // reports is thrown as an Error quoting the whole criterion.
    for (const auto& x : exclusoes) {
        const auto p = partes(x);
        if (p.size() != 3) throw UsageError("critério de exclusão deve ser TIPO:INFERIOR:SUPERIOR: " + x);
        fitting::CriterioExclusao c{tipoExclusao(p[0]), p[1], p[2]};
        const std::string problema = fitting::ValidarCriterioExclusao(c);
        if (!problema.empty()) throw Error("Critério de exclusão \"" + x + "\": " + problema, "Erro");
        criterios.push_back(c);
    }
    // The segment's colour and line width: the defaults of segment 1 when there are any.
    pedido.Cor = 255;
    if (auto d = dm.curvaDefault(1)) pedido.Cor = static_cast<uint32_t>(d->Cor);
    // The line width is fixed at 2; only the colour depends on the stored defaults.
    pedido.Espessura = 2;

    // temporaria is declared after limpeza, so it is destroyed first. The uncommitted transaction
    // therefore ends before the guard's removal runs.
    LimpezaObrigatorios limpeza{analise};
    // The mandatory-point rows are written inside one transaction that is
    // never committed: whether the command ends or is killed, they go.
    std::optional<db::Transaction> temporaria;
    // With no mandatory points, no transaction is opened.
    if (!obrigatorios.empty()) temporaria.emplace(dm.db());
    analise.RefazerConsulta = true;
    analise.IniciarAnalise(estacao->IdEstacao);
    // Exclusions are applied after the station's measurements are loaded and before the segment is
    // added, so they limit the points the fit can select.
    if (!criterios.empty()) {
        analise.CriteriosExclusao = criterios;
        analise.AplicarExclusao();
    }
    // The h0 start is checked against the station's lowest stage only when there are measurements.
    // With none, the check is skipped and AdicionarTrecho's result decides.
    if (pedido.Algoritmo == fitting::AlgPotencial && !analise.Medidas.empty() &&
        !fitting::ValidarH0Inicial(pedido.Parm, analise.CotaMinEstacao).empty())
        throw Error(fitting::msg::kH0InicialInvalido, fitting::msg::kCaptionErro);

    const auto r = analise.AdicionarTrecho(pedido);
    if (!r.Adicionado)
        throw Error("O trecho selecionou menos de 2 pontos: nenhuma curva foi ajustada.", "Atenção");
    // The curves are written with '.' as the decimal separator, the number format of the command
    // line, before the result is printed.
    if (auto arquivo = a.option("--save")) {
        curves::SalvarCurvas(analise, *arquivo, '.');
        std::cerr << curves::msg::kGravado << "\n";
    }
    if (json) escreverJson(analise); else escreverTexto(analise);
    return 0;
}

// The usage string holds both forms of fit. The details string is the extra text shown by "tarvo
// fit --help".
Registrar r("fit",
            "fit --data DIR --station CODE (--power H0_CM | --poly DEGREE) [--stage-from V] [--stage-to V]"
            " [--discharge-from V] [--discharge-to V] [--date-from DD/MM/YYYY] [--date-to DD/MM/YYYY]"
            " [--exclude TYPE:LOW:HIGH]... [--mandatory STAGE:DISCHARGE:WEIGHT]... [--save CURVEFILE]"
            " [--refine-h0] [--json]\n  tarvo fit --data DIR --curves CURVEFILE [--json]",
            cmdFit,
            "Ajusta um trecho da curva-chave às medições da estação (ou relê um arquivo de curvas).\n"
            "Unidades: cotas em cm, vazões em m³/s, datas dd/mm/aaaa; números com ponto decimal.\n"
            "  --power H0_CM        lei de potência Q = k·(h − h0)^m; H0_CM é o início da busca\n"
            "                       de h0, em cm inteiros\n"
            "  --poly DEGREE        polinômio na cota, do grau dado\n"
            "  --stage-from/--stage-to V          limites de cota (cm)\n"
            "  --discharge-from/--discharge-to V  limites de vazão (m³/s)\n"
            "  --date-from/--date-to DD/MM/YYYY   período das medições\n"
            "  --exclude TYPE:LOW:HIGH  exclui as medições entre LOW e HIGH; TYPE é date, stage (cm),\n"
            "                       discharge (m³/s), area (m²), velocity (m/s) ou number\n"
            "  --mandatory STAGE:DISCHARGE:WEIGHT  ponto obrigatório: cota (cm), vazão (m³/s), peso\n"
            "  --refine-h0          refina h0 entre centímetros depois da busca\n"
            "  --save CURVEFILE     grava as curvas ajustadas\n"
            "  --json               saída em JSON");

} // namespace
LimpezaObrigatorios::~LimpezaObrigatorios() {
    // An IdEstacao of 0 means no station was started, so there are no rows to remove.
    if (analise.IdEstacao() == 0) return;
    // Any exception from the removal is swallowed. The destructor can run while another exception
    // is unwinding, and a second exception escaping it then would call std::terminate.
    try {
        fitting::Analise::RemoverObrigatorios(analise.dm(), analise.IdEstacao());
    } catch (...) {
    }
}

} // namespace tarvo::cli
