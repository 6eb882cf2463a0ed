// Hidro database commands: tarvo hidro stations|import-measurements|
// import-profile|import-rivers FILE.mdb ...
#include <iostream>

#include "cli.h"
#include "common/json.h"
#include "common/numtext.h"
#include "db/datamodule.h"
#include "import/hidro/hidrodb.h"
#include "import/hidro/importacao.h"
#include "import/hidro/navegador.h"
#include "relatorio.h"

namespace tarvo::cli {
namespace {

using namespace tarvo::import::hidro;

const char* const kUso =
    "hidro stations FILE.mdb [--json]\n"
    "  tarvo hidro import-measurements FILE.mdb --data DIR --station CODE"
    " --situation Novo|Permanente|Importado --consistency Bruto|Consistido [--dry-run] [--json]\n"
    "    (--dry-run e --json como em tarvo import)\n"
    "  tarvo hidro import-profile FILE.mdb --data DIR --station CODE --survey NUM"
    " [--date dd/mm/yyyy] [--level 1|2]\n"
    "  tarvo hidro import-rivers FILE.mdb --data DIR";

// Reads the required --station option as an integer: "--station 12345" gives 12345, while
// "--station abc" raises a UsageError that quotes the rejected text.
int64_t codigoEstacao(const ArgList& a) {
    std::string t = a.required("--station");
    auto n = parseInteger(t);
    if (!n) throw UsageError("código de estação inválido: " + t);
    return *n;
}

// Profiles without a date print an empty column in the text listing instead of a placeholder.
std::string textoData(const std::optional<Date>& d) { return d ? d->display() : std::string(); }

// args[0] is the word "stations", so the .mdb path is positional 1 and a third positional is
// rejected. Stations are read once, then measurement groups and profiles are queried per station
// on the same open file.
int stations(const std::vector<std::string>& args) {
    ArgList a(args, {}, {"--json"});
    const std::string& arquivo = a.at(1, "o arquivo .mdb");
    if (a.positional().size() > 2) throw UsageError("argumento a mais: " + a.positional()[2]);
    ArquivoHidro h = ArquivoHidro::abrir(arquivo);
    auto estacoes = h.ado_estacaoHidro();
    if (a.flag("--json")) {
        JsonWriter w;
        w.beginArray();
        for (auto& e : estacoes) {
            w.beginObject();
            w.key("codigo").value(static_cast<long long>(e.codigo));
            w.key("nome").value(e.nome);
            w.key("rio_codigo");
            // rio_codigo is written as null when the station carries no river code, so the key is
            // present in every object.
            if (e.RioCodigo) w.value(static_cast<long long>(*e.RioCodigo)); else w.null();
            // A station without a defined river gets the kSemRioDefinido text in "rio", and
            // "rio_definido" lets a JSON reader tell that placeholder from a real river name.
            w.key("rio").value(e.rioDefinido ? e.NomeRio : std::string(kSemRioDefinido));
            w.key("rio_definido").value(e.rioDefinido);
            w.key("medicoes").value(static_cast<long long>(e.TotalMedicoes));
            w.key("perfis").value(static_cast<long long>(e.TotalPontosSecao));
            w.key("grupos").beginArray();
            // gruposDaEstacao turns the station's measurement totals into one entry per situation
            // and consistency pair, each written with its name and count.
            for (auto& g : gruposDaEstacao(h.ado_totalMedicoes(e.codigo))) {
                w.beginObject();
                w.key("situacao").value(nomeSituacao(g.situacao));
                w.key("consistencia").value(nomeConsistencia(g.consistencia));
                w.key("total").value(static_cast<long long>(g.total));
                w.endObject();
            }
            w.endArray();
            w.key("levantamentos").beginArray();
            // One object per profile survey; every optional field keeps its key and becomes null
            // when absent, and dates go out in ISO form here but in display form in the text
            // listing.
            for (auto& p : h.ado_perfisHidro(e.codigo)) {
                w.beginObject();
                w.key("situacao").value(situacaoPerfil(p));
                w.key("consistencia").value(consistenciaPerfil(p));
                w.key("data");
                if (p.Data) w.value(p.Data->iso()); else w.null();
                w.key("levantamento");
                if (p.NumLevantamento) w.value(*p.NumLevantamento); else w.null();
                w.key("pontos").value(static_cast<long long>(p.TotPontos));
                w.key("nivel");
                if (p.NivelConsistencia) w.value(static_cast<long long>(*p.NivelConsistencia)); else w.null();
                w.key("registro");
                if (p.RegistroID) w.value(static_cast<long long>(*p.RegistroID)); else w.null();
                w.endObject();
            }
            w.endArray();
            w.endObject();
        }
        w.endArray();
        out(w.str() + "\n");
        return 0;
    }
    // Text form: one tab-separated line per station, followed by lines indented with two spaces
    // for its groups and profiles, so each indented line belongs to the station line above it.
    for (auto& e : estacoes) {
        out(std::to_string(e.codigo) + "\t" + e.nome + "\t" +
            (e.rioDefinido ? e.NomeRio : std::string(kSemRioDefinido)) + "\t" +
            std::to_string(e.TotalMedicoes) + " medições\t" + std::to_string(e.TotalPontosSecao) +
            " perfis\n");
        for (auto& g : gruposDaEstacao(h.ado_totalMedicoes(e.codigo)))
            out(std::string("  grupo\t") + nomeSituacao(g.situacao) + "\t" +
                nomeConsistencia(g.consistencia) + "\t" + std::to_string(g.total) + "\n");
        // Missing survey number or record id print "-"; the survey number goes through shortest
        // because it is numeric, not an integer.
        for (auto& p : h.ado_perfisHidro(e.codigo))
            out("  perfil\t" + situacaoPerfil(p) + "\t" + consistenciaPerfil(p) + "\t" +
                textoData(p.Data) + "\tlev " +
                (p.NumLevantamento ? shortest(*p.NumLevantamento) : std::string("-")) + "\t" +
                std::to_string(p.TotPontos) + " pontos\tregistro " +
                (p.RegistroID ? std::to_string(*p.RegistroID) : std::string("-")) + "\n");
    }
    return 0;
}

// Notices go to stderr so stdout holds only the plan, JSON or result message; the station name is
// cut to 30 characters.
void avisaCriacao(const ResultadoHidro& r) {
    if (r.estacaoCriada)
        std::cerr << "Estação criada: código " << r.codigo << ", \""
                  << db::cutText(r.nomeEstacao, 30) << "\".\n";
    if (r.rioCriado) std::cerr << "Rio criado para a estação " << r.codigo << ".\n";
}

// Station code, situation and consistency are all checked before either database is opened, so a
// bad name fails without touching the .mdb or the data directory.
int importMeasurements(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--station", "--situation", "--consistency"},
              {"--dry-run", "--json"});
    const bool simula = a.flag("--dry-run"), json = a.flag("--json");
    const std::string& arquivo = a.at(1, "o arquivo .mdb");
    if (a.positional().size() > 2) throw UsageError("argumento a mais: " + a.positional()[2]);
    int64_t codigo = codigoEstacao(a);
    auto s = situacaoDoNome(a.required("--situation"));
    if (!s) throw UsageError("situação inválida: use Novo, Permanente ou Importado");
    auto c = consistenciaDoNome(a.required("--consistency"));
    if (!c) throw UsageError("consistência inválida: use Bruto ou Consistido");
    ArquivoHidro h = ArquivoHidro::abrir(arquivo);
    db::TDM dm;
    dm.open(a.required("--data"));
    HidroHooks hooks;
    // The confirmation hook answers false under --dry-run and true otherwise; the plan itself
    // comes back in r.plan either way and is printed below.
    hooks.confirmaPlano = [&](const import::PlanoImportacao&) { return !simula; };
    auto r = importaMedicoes(dm, h, codigo, *s, *c, hooks);
    // Creation notices are printed before the output branch, so they reach stderr in both JSON and
    // text modes.
    avisaCriacao(r);
    if (json) {
        out(jsonDoPlano(codigo, r.plano, simula));
        return 0;
    }
    mostraPlano(r.plano, simula);
    // The result message follows the plan only when the import was not a simulation.
    if (!simula) out(r.mensagem + "\n");
    return 0;
}

// Takes no --dry-run or --json; the request goes straight to importaLevantamento once the options
// check out.
int importProfile(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--station", "--survey", "--date", "--level"}, {});
    const std::string& arquivo = a.at(1, "o arquivo .mdb");
    if (a.positional().size() > 2) throw UsageError("argumento a mais: " + a.positional()[2]);
    int64_t codigo = codigoEstacao(a);
    std::string t = a.required("--survey");
    // The survey number goes through parseNumber rather than parseInteger, unlike the station
    // code.
    auto lev = parseNumber(t);
    if (!lev) throw UsageError("número de levantamento inválido: " + t);
    PedidoLevantamento pedido;
    pedido.numero = *lev;
    // --date is optional; when given, text that Date::fromDisplay cannot read (not dd/mm/aaaa) is
    // a usage error, and when absent pedido.data stays unset.
    if (auto d = a.option("--date")) {
        pedido.data = Date::fromDisplay(*d);
        if (!pedido.data) throw UsageError("data inválida (use dd/mm/aaaa): " + *d);
    }
    if (auto n = a.option("--level")) {
        // Only the exact texts "1" and "2" pass, so "01" or "2.0" are rejected; without --level
        // pedido.nivel stays unset.
        if (*n != "1" && *n != "2")
            throw UsageError("nível de consistência inválido: use 1 (bruto) ou 2 (consistido)");
        pedido.nivel = *n == "1" ? 1 : 2;
    }
    ArquivoHidro h = ArquivoHidro::abrir(arquivo);
    db::TDM dm;
    dm.open(a.required("--data"));
    auto r = importaLevantamento(dm, h, codigo, pedido);
    avisaCriacao(r);
    out(r.mensagem + "\n");
    return 0;
}

int importRivers(const std::vector<std::string>& args) {
    ArgList a(args, {"--data"}, {});
    const std::string& arquivo = a.at(1, "o arquivo .mdb");
    if (a.positional().size() > 2) throw UsageError("argumento a mais: " + a.positional()[2]);
    ArquivoHidro h = ArquivoHidro::abrir(arquivo);
    db::TDM dm;
    dm.open(a.required("--data"));
    auto r = ImportaDadosRio(dm, h);
    // The counts go to stderr and the ignored count appears only when nonzero, e.g. "Rios
    // atualizados: 3, criados: 1"; the message goes to stdout.
    std::cerr << "Rios atualizados: " << r.atualizados << ", criados: " << r.criados;
    if (r.ignorados) std::cerr << ", sem código (ignorados): " << r.ignorados;
    std::cerr << "\n";
    out(r.mensagem + "\n");
    return 0;
}

// Each handler gets the whole vector including the subcommand word, which is why they all read the
// file at position 1.
int cmdHidro(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("falta o subcomando: stations, import-measurements, "
                                       "import-profile ou import-rivers");
    const std::string& sub = args[0];
    if (sub == "stations") return stations(args);
    if (sub == "import-measurements") return importMeasurements(args);
    if (sub == "import-profile") return importProfile(args);
    if (sub == "import-rivers") return importRivers(args);
    throw UsageError("subcomando desconhecido: " + sub);
}

// A namespace-scope Registrar, so the "hidro" command is registered with its usage, handler and
// help text during static initialisation.
Registrar r("hidro", kUso, cmdHidro,
            "Lê um banco Hidro (MS Access): lista as estações, importa as medições de um grupo\n"
            "(situação e consistência), um perfil transversal (--survey: número do levantamento)\n"
            "ou os rios. Cotas em cm, vazões em m³/s, distâncias em m.");

} // namespace
} // namespace tarvo::cli
