// Data directory commands: init, demo, stations, station add.
#include <filesystem>
#include <iostream>

#include "cli.h"
#include "common/json.h"
#include "common/numtext.h"
#include "db/datamodule.h"
#include "db/demo.h"
#include "entry/cadastro.h"
#include "entry/digitacao.h"

namespace tarvo::cli {
namespace {

// Creates the directory and any missing parents. A directory that already exists is not an error.
// A failure becomes an Error carrying the system's message, because the error_code overload
// reports it instead of throwing.
void makeDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw Error("Não foi possível criar o diretório \"" + dir + "\": " + ec.message());
}

// The directory is the only positional, and no options or flags are accepted. The ready message is
// printed only after TDM::open returns without throwing.
int cmdInit(const std::vector<std::string>& args) {
    ArgList a(args, {}, {});
    const std::string& dir = a.at(0, "o diretório");
    makeDir(dir);
    db::TDM dm;
    dm.open(dir);
    std::cerr << "Diretório de dados pronto: " << dir << "\n";
    return 0;
}

int cmdDemo(const std::vector<std::string>& args) {
    ArgList a(args, {}, {});
    const std::string& dir = a.at(0, "o diretório");
    makeDir(dir);
    db::TDM dm;
    dm.open(dir);
    // Running demo twice does no harm: if a station with the demo code already exists, the command
    // reports it and returns 0 without creating anything.
    if (dm.estacaoPorCodigo(db::DemoLaw::codigo)) {
        std::cerr << "O diretório já contém a estação de demonstração.\n";
        return 0;
    }
    db::createDemoStation(dm);
    std::cerr << "Estação de demonstração criada em " << dir << "\n";
    return 0;
}

// --data is required. --json switches the output from one tab-separated line per station to a
// single JSON array of objects.
int cmdStations(const std::vector<std::string>& args) {
    ArgList a(args, {"--data"}, {"--json"});
    db::TDM dm;
    dm.open(a.required("--data"));
    auto rows = dm.qu_estacao1();
    if (a.flag("--json")) {
        JsonWriter w;
        w.beginArray();
        for (auto& r : rows) {
            w.beginObject();
            // Codigo and the two totals are cast to long long before being passed to
            // JsonWriter::value.
            w.key("codigo").value(static_cast<long long>(r.Codigo));
            w.key("nome").value(r.Descricao);
            w.key("rio").value(r.nome);
            w.key("medidas").value(static_cast<long long>(r.total_medida));
            w.key("pontos_secao").value(static_cast<long long>(r.total_secao));
            w.endObject();
        }
        w.endArray();
        out(w.str() + "\n");
    } else {
        // In the text form, a station whose Rio is unset prints kRioIndefinido in place of the
        // river name. The JSON form always writes r.nome.
        for (auto& r : rows)
            out(std::to_string(r.Codigo) + "\t" + r.Descricao + "\t" +
                (r.Rio ? r.nome : std::string(entry::kRioIndefinido)) + "\t" +
                std::to_string(r.total_medida) + "\t" + std::to_string(r.total_secao) + "\n");
    }
    return 0;
}

// tarvo station add --data DIR --code C --name N [--river ID]
int cmdStation(const std::vector<std::string>& args) {
    // Only the subcommand add exists. ArgList is given the words after it, so "station add --data
    // D --code 5" parses as just the options.
    if (args.empty() || args[0] != "add") throw UsageError("falta o subcomando: add");
    ArgList a(std::vector<std::string>(args.begin() + 1, args.end()),
              {"--data", "--code", "--name", "--river"}, {});
    const std::string codigoTexto = a.required("--code");
    // The code is checked before the data directory is opened, so a bad code fails without opening
    // the data.
    auto codigo = entry::lerCodigoEstacao(codigoTexto);
    if (!codigo) throw Error(entry::mensagemCodigoInvalido(codigoTexto));
    std::optional<double> rio;
    // --river is optional. When it is given it must parse as a number; otherwise rio stays empty
    // when it reaches criarEstacao.
    if (auto r = a.option("--river")) {
        auto v = parseNumber(*r);
        if (!v) throw Error("O rio \"" + *r + "\" não é válido: digite o código do rio.");
        rio = *v;
    }
    db::TDM dm;
    dm.open(a.required("--data"));
    entry::criarEstacao(dm, *codigo, a.required("--name"), rio);
    std::cerr << "Estação " << *codigo << " criada.\n";
    return 0;
}

// Each Registrar appends its command to commands() while this file's statics are initialised, in
// the order written here.
Registrar r1("init", "init DIR", cmdInit);
Registrar r2("demo", "demo DIR", cmdDemo);
Registrar r3("stations", "stations --data DIR [--json]", cmdStations);
Registrar r4("station", "station add --data DIR --code C --name N [--river ID]", cmdStation);

} // namespace
} // namespace tarvo::cli
