// Data directory commands: init, demo, stations.
#include <filesystem>
#include <iostream>

#include "cli.h"
#include "common/json.h"
#include "db/datamodule.h"
#include "db/demo.h"

namespace tarvo::cli {
namespace {

void makeDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw Error("Não foi possível criar o diretório \"" + dir + "\": " + ec.message());
}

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
    if (dm.estacaoPorCodigo(db::DemoLaw::codigo)) {
        std::cerr << "O diretório já contém a estação de demonstração.\n";
        return 0;
    }
    db::createDemoStation(dm);
    std::cerr << "Estação de demonstração criada em " << dir << "\n";
    return 0;
}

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
        for (auto& r : rows)
            out(std::to_string(r.Codigo) + "\t" + r.Descricao + "\t" + r.nome + "\t" +
                std::to_string(r.total_medida) + "\t" + std::to_string(r.total_secao) + "\n");
    }
    return 0;
}

Registrar r1("init", "init DIR", cmdInit, "Cria um diretório de dados vazio (o arquivo tarvo.sqlite).");
Registrar r2("demo", "demo DIR", cmdDemo,
             "Cria um diretório de dados com uma estação de exemplo (medições com cotas em cm e\n"
             "vazões em m³/s, e a seção transversal).");
Registrar r3("stations", "stations --data DIR [--json]", cmdStations,
             "Lista as estações do diretório de dados: código, nome, número de medições e de\n"
             "pontos da seção.");

} // namespace
} // namespace tarvo::cli
