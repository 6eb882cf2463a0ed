// The rating table of a curve set: tarvo table.
#include <cmath>
#include <iostream>
#include <optional>
#include <string>

#include "cli.h"
#include "common/json.h"
#include "common/numtext.h"
#include "curves/curvefile.h"
#include "curves/tabela.h"
#include "db/datamodule.h"
#include "fitting/analise.h"
#include "reports/tabelas.h"

namespace tarvo::cli {
namespace {

// Printed after "uso: tarvo " by the --help branch of cmdTable, and passed with cmdTable to the
// registration at the end of the file.
const char* const kUsage =
    "table --data DIR --curves FILE [--segments 1,2] [--limits CM,...] [--step CM] [--from CM] "
    "[--to CM] [--extrapolate log|stevens|manning --target CM [--k K]] [--grid] "
    "[--format csv|json|xls|xlsx] [-o OUT]";

// The defaults described here are not set in this file: cmdTable leaves the matching OpcoesTabela
// fields as they are when an option is absent.
const char* const kDetalhes =
    "Tabela de cotas e vazões da curva do arquivo de curvas: cota em cm, vazão em m³/s.\n"
    "\n"
    "  --segments 1,2      trechos que formam a curva, de baixo para cima\n"
    "                      (padrão: todos, pela menor cota de cada um)\n"
    "  --limits CM,...     cota (cm) entre trechos consecutivos, um limite a menos que os\n"
    "                      trechos (padrão: a faixa de cada trecho; onde se sobrepõem, a cota\n"
    "                      em que as curvas se cruzam, senão o meio da sobreposição)\n"
    "  --step CM           passo em centímetros inteiros (padrão 1)\n"
    "  --from CM, --to CM  faixa de cotas (padrão: da menor à maior cota dos trechos)\n"
    "  --extrapolate log|stevens|manning --target CM [--k K]\n"
    "                      continua o trecho de cima até a cota alvo (cm); K de Manning\n"
    "  --grid              grade: linhas de 10 em 10 cm, colunas +0 … +9 cm, vazões\n"
    "                      arredondadas (0,001 abaixo de 10 m³/s, 0,01 abaixo de 100, 0,1 acima)\n"
    "  --format csv|json|xls|xlsx  (padrão: pela extensão de -o, senão csv)\n"
    "  -o OUT              arquivo de saída (csv e json vão à saída padrão sem -o;\n"
    "                      xls grava as folhas \"Tabela\" e \"Grade\")\n"
    "\n"
    "CSV: UTF-8, campos separados por ';', vírgula decimal; JSON: linhas {\"stage_cm\", \"q\",\n"
    "\"segment\"} e, nos trechos potenciais, \"q_conf\" e \"q_pred\" [inferior, superior] (95 %).\n"
    "Uma cota sem curva sai como \"sem curva\" (null no JSON).\n";

// Splits on commas and trims each piece, keeping empty pieces so that the caller's number parsing
// sees them. For example, "1, 2" gives "1" and "2", and "1,,2" gives "1", "" and "2".
std::vector<std::string> partes(const std::string& s) {
    std::vector<std::string> v;
    size_t i = 0;
    while (true) {
        const size_t j = s.find(',', i);
        // When no comma is left, j is npos and the length npos takes the rest of the string.
        v.push_back(std::string(trim(s.substr(i, j == std::string::npos ? std::string::npos : j - i))));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return v;
}

// Rejects both unreadable text and infinite or NaN values, naming the option in a UsageError,
// which main reports with the usage line and exit status 2.
double numero(const std::string& texto, const char* opcao) {
    auto v = parseNumber(texto);
    if (!v || !std::isfinite(*v)) throw UsageError(std::string("valor inválido para ") + opcao + ": " + texto);
    return *v;
}

// An absent interval leaves the key out entirely instead of writing null. A present one becomes a
// two-element array [first, second].
void par(JsonWriter& w, const char* k, const std::optional<std::pair<double, double>>& p) {
    if (!p) return;
    w.key(k).beginArray().value(p->first).value(p->second).endArray();
}

// Writes either "grid" or "rows", never both, depending on grade. "extrapolation" is always
// present and is null when the table has no extrapolation.
std::string json(const curves::TabelaCotaVazao& t, long long codigo, bool grade) {
    JsonWriter w;
    w.beginObject();
    w.key("station").value(codigo);
    w.key("step_cm").value(t.Passo);
    w.key("from_cm").value(t.De);
    w.key("to_cm").value(t.Ate);
    w.key("segments").beginArray();
    for (const auto& f : t.Faixas) {
        w.beginObject();
        w.key("segment").value(f.Trecho);
        w.key("from_cm").value(f.Inicio);
        w.key("to_cm").value(f.Fim);
        w.endObject();
    }
    w.endArray();
    w.key("limits_cm").beginArray();
    for (double l : t.Limites) w.value(l);
    w.endArray();
    w.key("extrapolation");
    if (t.Extrapolacao) {
        // Indexed by the method numbers that cmdTable assigns (1 log, 2 stevens, 3 manning). The
        // clamp keeps the empty entry at index 0 from being chosen.
        static const char* nomes[] = {"", "log", "stevens", "manning"};
        w.beginObject();
        w.key("method").value(nomes[std::clamp(t.Extrapolacao->Metodo, 1, 3)]);
        w.key("target_cm").value(t.Extrapolacao->Alvo);
        w.key("k");
        // K is only meaningful for Manning, so "k" is null for the other methods.
        if (t.Extrapolacao->Metodo == 3) w.value(t.Extrapolacao->KManning); else w.null();
        w.endObject();
    } else {
        w.null();
    }
    if (grade) {
        w.key("grid").beginArray();
        for (const auto& g : curves::GradeTabela(t)) {
            w.beginObject();
            w.key("stage_cm").value(g.Cota);
            w.key("q").beginArray();
            // A cell without a flow is written as null, so every row keeps one array slot per
            // column.
            for (const auto& c : g.Celulas) {
                if (c.Vazao) w.value(*c.Vazao); else w.null();
            }
            w.endArray();
            w.endObject();
        }
        w.endArray();
    } else {
        w.key("rows").beginArray();
        for (const auto& l : t.Linhas) {
            w.beginObject();
            w.key("stage_cm").value(l.Cota);
            w.key("q");
            if (l.Vazao) w.value(*l.Vazao); else w.null();
            w.key("segment");
            // "segment" is null exactly when "q" is, so a stage with no curve has both fields
            // null.
            if (l.Vazao) w.value(l.Trecho); else w.null();
            // The key appears only for extrapolated rows. Consumers must treat a missing key as
            // false.
            if (l.Extrapolada) w.key("extrapolated").value(true);
            par(w, "q_conf", l.Confianca);
            par(w, "q_pred", l.Predicao);
            w.endObject();
        }
        w.endArray();
    }
    w.endObject();
    return w.str() + "\n";
}

// Handles --help before ArgList runs, so help works even alongside otherwise invalid options. It
// renames "-o" because ArgList only recognises "--" options: left as is, "-o" would become
// positional and be rejected below.
int cmdTable(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args;
    for (const auto& s : argsIn) {
        if (s == "--help" || s == "-h") {
            out(std::string("uso: tarvo ") + kUsage + "\n\n" + kDetalhes);
            return 0;
        }
        args.push_back(s == "-o" ? "--output" : s);
    }
    // Each valued option consumes the following argument. --grid is the only flag.
    ArgList a(args,
              {"--data", "--curves", "--segments", "--limits", "--step", "--from", "--to", "--extrapolate",
               "--target", "--k", "--format", "--output"},
              {"--grid"});
    if (!a.positional().empty()) throw UsageError("argumento inesperado: " + a.positional()[0]);

    curves::OpcoesTabela o;
    // Segment numbers are kept in the order given. Any piece that is not an integer stops the
    // command.
    if (auto s = a.option("--segments")) {
        for (const auto& p : partes(*s)) {
            auto n = parseInteger(p);
            if (!n) throw UsageError("número de trecho inválido em --segments: " + p);
            o.Trechos.push_back(static_cast<int>(*n));
        }
    }
    if (auto s = a.option("--limits"))
        for (const auto& p : partes(*s)) o.Limites.push_back(numero(p, "--limits"));
    if (auto s = a.option("--step")) {
        auto n = parseInteger(*s);
        if (!n) throw UsageError("passo inválido: " + *s + " (um número inteiro de centímetros)");
        // A step below one raises Error rather than UsageError, so main prints only the message
        // and exits with status 1.
        if (*n < 1)
            throw Error("Passo da tabela inválido (" + *s +
                        " cm): deve ser um número inteiro de centímetros maior que zero.");
        // The upper bound keeps the value well inside int before the cast below.
        if (*n > 100000) throw Error("Passo da tabela grande demais (" + *s + " cm).");
        o.Passo = static_cast<int>(*n);
    }
    if (auto s = a.option("--from")) o.De = numero(*s, "--from");
    if (auto s = a.option("--to")) o.Ate = numero(*s, "--to");

    // metodo 0 means no extrapolation. Otherwise it uses the same 1..3 numbering that json() maps
    // back to names.
    int metodo = 0;
    double alvo = 0, k = 0;
    if (auto m = a.option("--extrapolate")) {
        if (*m == "log") metodo = 1;
        else if (*m == "stevens") metodo = 2;
        else if (*m == "manning") metodo = 3;
        else throw UsageError("método desconhecido: " + *m + " (log, stevens ou manning)");
        // --target is required once --extrapolate is given. --k is required for Manning and
        // refused for the other methods.
        alvo = numero(a.required("--target"), "--target");
        if (metodo == 3) k = numero(a.required("--k"), "--k");
        else if (a.option("--k")) throw UsageError("--k só vale para o método de Manning");
    } else if (a.option("--target") || a.option("--k")) {
        throw UsageError("--target e --k valem só com --extrapolate");
    }

    const auto saida = a.option("--output");
    std::string formato;
    // Precedence is an explicit --format, then the extension of -o, then csv. For example, "-o
    // tab.json" gives json, and "-o tab.txt" gives csv.
    if (auto f = a.option("--format")) {
        formato = *f;
    } else if (saida) {
        const std::string ext = std::filesystem::path(*saida).extension().string();
        formato = ext == ".json" ? "json" : ext == ".xls" ? "xls" : ext == ".xlsx" ? "xlsx" : "csv";
    } else {
        formato = "csv";
    }
    // Only a --format value can fail here, since the extension branch yields one of the four
    // names.
    if (formato != "csv" && formato != "json" && formato != "xls" && formato != "xlsx")
        throw UsageError("formato desconhecido: " + formato + " (csv, json, xls ou xlsx)");
    // The spreadsheet branch below only writes to *saida, so it cannot run without -o.
    if ((formato == "xls" || formato == "xlsx") && !saida)
        throw UsageError("o formato " + formato + " precisa de -o ARQUIVO");

    db::TDM dm;
    dm.open(a.required("--data"));
    fitting::Analise analise(dm);
    // Warnings go to standard error so they never mix with CSV or JSON written to standard output.
    analise.Avisar = [](const std::string& m, const std::string&) { std::cerr << m << "\n"; };
    LimpezaObrigatorios limpeza{analise};
    curves::CarregarCurvas(analise, a.required("--curves"), '.');

    // The extrapolation continues the topmost segment, the last in the order built from --segments
    // or the default order. Its number is checked against NumTrechos before use.
    if (metodo) {
        const auto ordem = curves::OrdemTrechos(analise.Trechos, o.Trechos);
        if (ordem.empty()) throw Error("Não há trechos ajustados para montar a tabela de cotas e vazões.");
        const int topo = ordem.back();
        if (topo < 1 || topo > analise.NumTrechos())
            throw Error("Trecho " + std::to_string(topo) + " inexistente: a curva tem " +
                        std::to_string(analise.NumTrechos()) + " trecho(s).");
        o.Extrapolacao = curves::ExtrapolacaoParaTabela(analise, topo, metodo, alvo, k);
    }
    // Computed after o.Extrapolacao is set, so the extrapolated rows are part of the table.
    const auto t = curves::CalcularTabela(analise.Trechos, o);
    const long long codigo = analise.EstacaoAtual().Codigo;
    const bool grade = a.flag("--grid");

    if (formato == "xls" || formato == "xlsx") {
        auto longa = reports::folhaTabela(t);
        auto g = reports::folhaGrade(t);
        // Both sheets are always written. --grid only decides which one comes first.
        auto folhas = grade ? std::vector{g, longa} : std::vector{longa, g};
        if (formato == "xlsx")
            reports::gravarXlsx(*saida, folhas);
        else
            reports::gravarXls(*saida, folhas);
    } else {
        // CSV carries a single sheet: the grid with --grid, otherwise the long table.
        const std::string texto =
            formato == "json" ? json(t, codigo, grade)
                              : reports::textoCsv(grade ? reports::folhaGrade(t) : reports::folhaTabela(t));
        if (saida)
            reports::gravarTexto(*saida, texto);
        else
            out(texto);
    }
    // The confirmation goes to standard error and only when a file was written, so standard output
    // carries nothing but the data.
    if (saida) std::cerr << "Tabela de cotas e vazões gravada em " << *saida << "\n";
    return 0;
}

Registrar r("table", kUsage, cmdTable, kDetalhes);

} // namespace
} // namespace tarvo::cli
