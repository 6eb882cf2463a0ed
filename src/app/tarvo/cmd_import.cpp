// File imports: tarvo import cop|sec|rsm FILE --data DIR [--create-station]
// [--dry-run] [--json]; "import hidroweb" goes to cmd_hidroweb.cpp.
#include <fstream>
#include <iostream>
#include <set>

#include "cli.h"
#include "db/datamodule.h"
#include "common/json.h"
#include "import/fileimport.h"
#include "import/sec.h"
#include "relatorio.h"

namespace tarvo::cli {

// Declared here outside the anonymous namespace so that this file can forward hidroweb arguments
// to the handler in cmd_hidroweb.cpp.
int cmdImportHidroWeb(const std::vector<std::string>& args);

namespace {

// The HidroWeb import has options of its own: its arguments go there whole,
// the word "hidroweb" taken out.
bool ehHidroWeb(const std::vector<std::string>& args, std::vector<std::string>& resto) {
    // Options that take a value are skipped with their value, so "--data hidroweb" is not mistaken
    // for the subcommand. For "--data D hidroweb f.zip" the scan jumps to index 2, finds
    // "hidroweb" and forwards {"--data", "D", "f.zip"}, while "cop f.cop" stops at "cop" and
    // returns false.
    static const std::set<std::string> comValor = {"--data", "--level", "--survey", "--name"};
    for (size_t i = 0; i < args.size(); ++i) {
        if (comValor.count(args[i])) {
            ++i;
            continue;
        }
        if (args[i].rfind("--", 0) == 0) continue;
        if (args[i] != "hidroweb") return false;
        resto = args;
        resto.erase(resto.begin() + static_cast<long>(i));
        return true;
    }
    return false;
}

int cmdImport(const std::vector<std::string>& args) {
    // resto lives only in this if statement and is filled only when the arguments name the
    // hidroweb import.
    if (std::vector<std::string> resto; ehHidroWeb(args, resto)) return cmdImportHidroWeb(resto);
    ArgList a(args, {"--data"}, {"--create-station", "--dry-run", "--json"});
    const std::string& tipo = a.at(0, "o tipo de arquivo (cop, sec ou rsm)");
    const std::string& arquivo = a.at(1, "o arquivo");
    if (a.positional().size() > 2) throw UsageError("argumento a mais: " + a.positional()[2]);
    import::Formato f;
    if (tipo == "cop")
        f = import::Formato::COP;
    else if (tipo == "sec")
        f = import::Formato::SEC;
    else if (tipo == "rsm")
        f = import::Formato::RSM;
    else
        throw UsageError("tipo de arquivo desconhecido: " + tipo + " (use cop, sec ou rsm)");

    const bool simula = a.flag("--dry-run"), json = a.flag("--json");
    db::TDM dm;
    dm.open(a.required("--data"));

    // Under --dry-run a SEC file is only parsed; its points are counted but nothing is written,
    // and "imported" equals "read" in the JSON.
    if (f == import::Formato::SEC && simula) {
        // No plan for cross-sections: the file is read and checked only.
        std::ifstream in(arquivo, std::ios::binary);
        if (!in) throw Error("Não foi possível abrir o arquivo \"" + arquivo + "\".");
        auto s = import::lerSEC(in, arquivo);
        if (json) {
            JsonWriter w;
            w.beginObject();
            w.key("station").value(static_cast<long long>(s.codigo));
            w.key("read").value(static_cast<long long>(s.pontos.size()));
            w.key("imported").value(static_cast<long long>(s.pontos.size()));
            w.key("dry_run").value(true);
            w.endObject();
            out(w.str() + "\n");
        } else {
            out(std::to_string(s.pontos.size()) + " pontos lidos.\n");
            out("Simulação (--dry-run): nada foi gravado.\n");
        }
        return 0;
    }

    import::ImportHooks hooks;
    const bool criar = a.flag("--create-station");
    // Called for a station missing from the database: without --create-station it stops with a
    // message (a special one for a SEC file with code 0); with it, a station with the file's code
    // and description and no river is inserted and its new id returned.
    hooks.novaEstacao = [&](const import::PedidoEstacao& p) -> std::optional<int64_t> {
        if (!criar) {
            std::string motivo =
                p.codigo == 0 && f == import::Formato::SEC
                    ? "O arquivo traz o código de estação 0, que sempre pede uma estação nova."
                    : "A estação de código " + std::to_string(p.codigo) +
                          " não existe no banco de dados.";
            throw Error(motivo + " Use --create-station para criá-la (sem rio).");
        }
        db::Estacao e;
        e.Codigo = p.codigo;
        e.Descricao = p.descricao;
        int64_t id = dm.insertEstacao(e);
        std::cerr << "Estação criada: código " << p.codigo << ", \"" << p.descricao
                  << "\", sem rio.\n";
        return id;
    };
    // The plan is shown after the import (or in its place with --dry-run).
    hooks.confirmaPlano = [&](const import::PlanoImportacao&) { return !simula; };
    auto r = import::importaDados(f, dm, arquivo, hooks);
    // The SEC result JSON is built by hand, with both "read" and "imported" taken from
    // r.inseridos.
    if (f == import::Formato::SEC) {
        if (json)
            out("{\"station\":" + std::to_string(r.codigo) + ",\"read\":" +
                std::to_string(r.inseridos) + ",\"imported\":" + std::to_string(r.inseridos) +
                ",\"dry_run\":false}\n");
        else
            out(r.mensagem + "\n");
        return 0;
    }
    if (json) {
        out(jsonDoPlano(r.codigo, r.plano, simula));
        return 0;
    }
    mostraPlano(r.plano, simula);
    if (!simula) out(r.mensagem + "\n");
    return 0;
}

// Built as a std::string so kUsoJsonPlano can be spliced in; it is defined before r, so it is
// already constructed when r takes its c_str, and it stays alive for the whole program.
const std::string kUso =
    std::string("import cop|sec|rsm FILE --data DIR [--create-station] [--dry-run] [--json]\n") +
    "    cop e rsm: repetições e medições sem cota ou vazão são ignoradas, números repetidos\n"
    "    recebem números novos; o relatório diz quais.\n" + kUsoJsonPlano +
    "\n  tarvo import hidroweb FILE --data DIR --level 1|2 [--survey N] [--no-gaugings]"
    " [--no-curves] [--create-station] [--name NAME] [--dry-run] [--json]\n"
    "  tarvo import hidroweb FILE --list [--json]";

Registrar r("import", kUso.c_str(), cmdImport,
            "Importa um arquivo para a estação do código da sua primeira linha.\n"
            "  cop: data, número, cota (cm), vazão (m³/s), velocidade (m/s) e área (m²) por linha\n"
            "  sec: distância (m) e cota (cm) por linha\n"
            "  rsm: registros binários DNAEE de 64 bytes\n"
            "  --create-station     cria a estação quando ela não existe");

} // namespace
} // namespace tarvo::cli
