// HidroWeb downloads from the command line: tarvo import hidroweb FILE ...
// (import or --list) and tarvo official (the station's official curves and
// the deviations of its measurements from them).
#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "common/json.h"
#include "common/numtext.h"
#include "curves/oficial.h"
#include "db/datamodule.h"
#include "import/hidroweb/hidroweb.h"

namespace tarvo::cli {

namespace hw = import::hidroweb;

namespace {

// Bounding the value to ±1,000,000 before the cast keeps the narrowing to int from overflowing:
// "2000000" or "x" both raise a UsageError naming the option.
int inteiro(const std::string& texto, const char* opcao) {
    auto v = parseInteger(texto);
    if (!v || *v < -1000000 || *v > 1000000)
        throw UsageError(std::string("valor inválido para ") + opcao + ": " + texto);
    return static_cast<int>(*v);
}

// Returns 0 when --level is absent and 1 or 2 when given; any other number is a usage error, and
// callers take 0 to mean no level was chosen.
int nivelDe(const ArgList& a) {
    auto t = a.option("--level");
    if (!t) return 0;
    int n = inteiro(*t, "--level");
    if (n != 1 && n != 2) throw UsageError("--level deve ser 1 (bruto) ou 2 (consistido)");
    return n;
}

// Absent optional fields keep their key with a null value, so every curve or survey object has the
// same set of keys.
template <class T> void opcional(JsonWriter& w, const char* k, const std::optional<T>& v) {
    w.key(k);
    if (v)
        w.value(*v);
    else
        w.null();
}

// Text counterpart of opcional: shortest form of the number, or "-" when absent.
std::string opt(const std::optional<double>& v) { return v ? shortest(*v) : "-"; }

// Shared by --list and the official command, so both emit the same curve object; the table array
// is written as stored and is empty when the curve has no table.
void curvaJson(JsonWriter& w, const curves::CurvaOficial& c) {
    w.beginObject();
    w.key("level").value(c.nivel);
    w.key("start").value(c.inicio.iso());
    w.key("end").value(c.fim.iso());
    opcional(w, "stage_min", c.cotaMin);
    opcional(w, "stage_max", c.cotaMax);
    w.key("number").value(c.numero);
    w.key("curve_type").value(c.tipoCurva);
    opcional(w, "equation_type", c.tipoEquacao);
    opcional(w, "a", c.a);
    opcional(w, "h0", c.h0);
    opcional(w, "n", c.n);
    opcional(w, "a0", c.a0);
    opcional(w, "a1", c.a1);
    opcional(w, "a2", c.a2);
    opcional(w, "a3", c.a3);
    opcional(w, "step", c.passo);
    w.key("table");
    w.beginArray();
    for (double q : c.tabela) w.value(q);
    w.endArray();
    w.endObject();
}

// One tab-separated line: level, validity period, stage range in cm (with "-" for a missing
// bound), curve number and the equation text built by the curve itself.
std::string curvaTexto(const curves::CurvaOficial& c) {
    return "nível " + std::to_string(c.nivel) + "\t" + c.inicio.display() + " a " +
           c.fim.display() + "\tcota " + opt(c.cotaMin) + " a " + opt(c.cotaMax) + " cm\tcurva " +
           c.numero + "\t" + c.equacao();
}

// The --list path only summarises the file through resumoHidroWeb; no database is opened, so
// --data is not needed here.
int lista(const ArgList& a, const std::string& arquivo) {
    auto r = hw::resumoHidroWeb(arquivo);
    if (a.flag("--json")) {
        JsonWriter w;
        w.beginObject();
        w.key("station").value(static_cast<long long>(r.codigo));
        w.key("files").beginArray();
        for (auto& t : r.tabelas) w.value(t);
        w.endArray();
        w.key("ignored").beginArray();
        for (auto& t : r.ignorados) w.value(t);
        w.endArray();
        w.key("gaugings");
        // "gaugings" is null when the file has no measurement table, which sets it apart from a
        // table whose level summaries are empty.
        if (!r.temMedicoes) {
            w.null();
        } else {
            w.beginArray();
            for (auto& n : r.medicoes) {
                w.beginObject();
                w.key("level").value(n.nivel);
                w.key("rows").value(n.linhas);
                w.key("importable").value(n.importaveis);
                w.key("skipped").value(n.puladas);
                w.key("renumbered").value(n.renumeradas);
                w.key("first");
                // Each level reports its first and last measurement dates, or null when unknown.
                n.primeira ? w.value(n.primeira->iso()) : w.null();
                w.key("last");
                n.ultima ? w.value(n.ultima->iso()) : w.null();
                w.endObject();
            }
            w.endArray();
        }
        w.key("surveys").beginArray();
        // l.posicao is the value to pass as --survey N to import this survey, as the text header
        // says.
        for (auto& l : r.levantamentos) {
            w.beginObject();
            w.key("survey").value(l.posicao);
            w.key("date").value(l.data.iso());
            w.key("level").value(l.nivel);
            opcional(w, "number", l.numero);
            opcional(w, "section_type", l.tipoSecao);
            w.key("verticals").value(static_cast<long long>(l.verticais));
            opcional(w, "width", l.largura);
            w.endObject();
        }
        w.endArray();
        w.key("official_curves").beginArray();
        for (auto& c : r.curvas) curvaJson(w, c);
        w.endArray();
        w.endObject();
        out(w.str() + "\n");
        return 0;
    }
    std::string s = "Estação " + std::to_string(r.codigo) + "\n";
    for (auto& t : r.tabelas) s += "  tabela: " + t + "\n";
    for (auto& t : r.ignorados) s += "  ignorado: " + t + "\n";
    // Text sections appear only when the file has that content, whereas the JSON form always
    // writes the surveys and official_curves arrays.
    if (r.temMedicoes) {
        s += "Medições:\n";
        for (auto& n : r.medicoes)
            s += "  nível " + std::to_string(n.nivel) + ": " + std::to_string(n.linhas) +
                 " linhas, " + std::to_string(n.importaveis) + " importáveis (" +
                 std::to_string(n.puladas) + " ignoradas, " + std::to_string(n.renumeradas) +
                 " com número novo)" +
                 (n.primeira ? ", " + n.primeira->display() + " a " + n.ultima->display() : "") +
                 "\n";
    }
    if (r.temPerfis) {
        s += "Levantamentos (--survey N): N\tdata\tnível\tnúmero\tverticais\tlargura (m)\n";
        for (auto& l : r.levantamentos)
            s += "  " + std::to_string(l.posicao) + "\t" + l.data.display() + "\t" +
                 std::to_string(l.nivel) + "\t" + (l.numero ? std::to_string(*l.numero) : "-") +
                 "\t" + std::to_string(l.verticais) + "\t" + opt(l.largura) + "\n";
    }
    if (r.temCurvas) {
        s += "Curvas oficiais: " + std::to_string(r.curvas.size()) + " trechos\n";
        for (auto& c : r.curvas) s += "  " + curvaTexto(c) + "\n";
    }
    out(s);
    return 0;
}

} // namespace

// Reached through cmdImport with the word "hidroweb" already removed, so the file is positional 0;
// --list returns before any import option is checked.
int cmdImportHidroWeb(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--level", "--survey", "--name"},
              {"--no-gaugings", "--no-curves", "--create-station", "--dry-run", "--json", "--list"});
    const std::string& arquivo = a.at(0, "o arquivo");
    if (a.positional().size() > 1) throw UsageError("argumento a mais: " + a.positional()[1]);
    if (a.flag("--list")) return lista(a, arquivo);

    hw::OpcoesHidroWeb o;
    o.medicoes = !a.flag("--no-gaugings");
    o.curvas = !a.flag("--no-curves");
    o.nivel = nivelDe(a);
    // --level may be left out only together with --no-gaugings, and then defaults to 2:
    // "--no-gaugings" alone gives level 2, while neither option raises a usage error.
    if (o.nivel == 0) {
        if (o.medicoes) throw UsageError("falta a opção --level (1 bruto, 2 consistido)");
        o.nivel = 2;
    }
    // --survey selects a survey by its position as printed by --list; without it o.levantamento
    // keeps its default.
    if (auto s = a.option("--survey")) o.levantamento = inteiro(*s, "--survey");
    o.criarEstacao = a.flag("--create-station");
    if (auto n = a.option("--name")) o.nomeEstacao = *n;
    o.simulacao = a.flag("--dry-run");

    db::TDM dm;
    dm.open(a.required("--data"));
    // The file is read before the station check, and a station code of 0 from the file skips that
    // check.
    auto conteudo = hw::lerHidroWeb(arquivo);
    // Without --create-station a station missing from the database stops the command here, before
    // importaHidroWeb runs.
    if (!o.criarEstacao && conteudo.codigo != 0 && !dm.estacaoPorCodigo(conteudo.codigo))
        throw Error("A estação de código " + std::to_string(conteudo.codigo) +
                    " não existe no banco de dados. Use --create-station para criá-la (sem rio).");
    auto r = hw::importaHidroWeb(dm, conteudo, o);

    if (a.flag("--json")) {
        JsonWriter w;
        w.beginObject();
        w.key("station").value(static_cast<long long>(r.codigo));
        w.key("gaugings");
        // "gaugings" is null when no measurements were imported; otherwise "imported" counts the
        // entries in plan.gravar and escrevePlanoJson adds the plan's details to the same object.
        if (!r.medicoes) {
            w.null();
        } else {
            w.beginObject();
            w.key("imported").value(static_cast<long long>(r.medicoes->plano.gravar.size()));
            import::escrevePlanoJson(w, r.medicoes->plano);
            w.endObject();
        }
        w.key("survey");
        // The survey object carries only the number of points imported, and is null when no survey
        // was imported.
        if (r.levantamento) {
            w.beginObject();
            w.key("points").value(r.pontos);
            w.endObject();
        } else {
            w.null();
        }
        w.key("official_curves").value(r.curvas);
        w.key("station_created").value(r.estacaoCriada);
        w.key("dry_run").value(r.simulacao);
        w.endObject();
        out(w.str() + "\n");
        return 0;
    }
    // Text output starts with the import message and adds the measurement report only when the
    // plan has one.
    std::string s = r.mensagem;
    if (r.medicoes) {
        if (r.medicoes->plano.temRelatorio())
            s += "Medições de \"" + r.medicoes->arquivo + "\", nível " +
                 std::to_string(r.medicoes->nivel) + ":\n" + r.medicoes->plano.textoRelatorio() +
                 "\n";
    }
    out(s);
    return 0;
}

namespace {

// Takes no positional argument: every input comes from options, and any stray word is reported as
// extra.
int cmdOfficial(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--station", "--level"}, {"--json", "--deviations"});
    if (!a.positional().empty()) throw UsageError("argumento a mais: " + a.positional()[0]);
    const std::string codigoTexto = a.required("--station");
    auto codigo = parseInteger(codigoTexto);
    if (!codigo) throw UsageError("código de estação inválido: " + codigoTexto);
    std::optional<int> nivel;
    // nivelDe gives 0 when --level is absent, which leaves nivel unset for both the curve query
    // and the deviation computation.
    if (int n = nivelDe(a)) nivel = n;
    db::TDM dm;
    dm.open(a.required("--data"));
    // The station code is turned into the station's IdEstacao, which the curve query and the
    // measurement query both need.
    auto e = dm.estacaoPorCodigo(*codigo);
    if (!e) throw Error("A estação de código " + codigoTexto + " não existe no banco de dados.");
    auto curvas = curves::curvasOficiais(dm.db(), e->IdEstacao, nivel);
    const bool json = a.flag("--json");
    if (!a.flag("--deviations")) {
        if (json) {
            JsonWriter w;
            w.beginObject();
            w.key("station").value(static_cast<long long>(*codigo));
            w.key("official_curves").beginArray();
            for (auto& c : curvas) curvaJson(w, c);
            w.endArray();
            w.endObject();
            out(w.str() + "\n");
        } else {
            std::string s;
            for (auto& c : curvas) s += curvaTexto(c) + "\n";
            // An empty curve list replaces the output with a message instead of printing nothing.
            if (curvas.empty()) s = "A estação não tem curvas oficiais.\n";
            out(s);
        }
        return 0;
    }
    // The writer and the string are both set up, but only the one chosen by --json is filled and
    // printed.
    JsonWriter w;
    std::string s;
    if (json) {
        w.beginObject();
        w.key("station").value(static_cast<long long>(*codigo));
        w.key("deviations").beginArray();
    }
    for (auto& m : dm.qu_medida1(e->IdEstacao)) {
        // Measurements with a nonzero Ponto_obrigatorio are left out of the deviation listing.
        if (m.Ponto_obrigatorio != 0) continue;
        // desvioOficial picks the official curve valid for the measurement's date and stage among
        // the loaded curves and computes the curve discharge and the deviation.
        auto d = curves::desvioOficial(curvas, m, nivel);
        if (json) {
            w.beginObject();
            w.key("number").value(m.Numero);
            w.key("date");
            m.Data ? w.value(m.Data->iso()) : w.null();
            w.key("stage").value(m.Cota);
            w.key("discharge").value(m.Vazao);
            w.key("curve");
            if (d.curva) {
                w.beginObject();
                w.key("level").value(d.curva->nivel);
                w.key("start").value(d.curva->inicio.iso());
                w.key("end").value(d.curva->fim.iso());
                w.key("number").value(d.curva->numero);
                w.endObject();
            } else {
                w.null();
            }
            opcional(w, "q_curve", d.calculada);
            opcional(w, "deviation", d.desvio);
            w.key("text").value(d.texto());
            w.endObject();
        } else {
            s += shortest(m.Numero) + "\t" + (m.Data ? m.Data->display() : "") + "\t" +
                 shortest(m.Cota) + "\t" + shortest(m.Vazao) + "\t";
            // Curve columns and the curve discharge (three decimals) appear only when a curve
            // applies; the line always ends with the text from d.texto().
            if (d.curva)
                s += "nível " + std::to_string(d.curva->nivel) + " " + d.curva->inicio.display() +
                     " a " + d.curva->fim.display() + " curva " + d.curva->numero + "\t" +
                     fixed(*d.calculada, 3) + "\t";
            s += d.texto() + "\n";
        }
    }
    if (json) {
        w.endArray();
        w.endObject();
        out(w.str() + "\n");
    } else {
        out(s);
    }
    return 0;
}

// Registers "official" as a command of its own, with its usage line and help text, during static
// initialisation.
Registrar r("official", "official --data DIR --station CODE [--deviations] [--level 1|2] [--json]",
            cmdOfficial,
            "Lista as curvas oficiais da estação (importadas do HidroWeb): nível, período de\n"
            "validade, faixa de cotas (cm), número da curva e equação. Potência: Q = a·(H − h0)^n\n"
            "com H e h0 em metros e Q em m³/s.\n"
            "  --deviations   para cada medição, a curva oficial válida na sua data e cota e o\n"
            "                 desvio em % (mesma fórmula dos trechos ajustados)\n"
            "  --level 1|2    só as curvas desse nível (1 bruto, 2 consistido)\n"
            "  --json         saída em JSON");

} // namespace
} // namespace tarvo::cli
