// Importing a generated measurement file of 100,000 lines, against the sqlite3
// command-line tool's .import of the same rows (as CSV) into the same table.
// Both replace the rows of the previous run first. Prints the best of a few
// runs of each; goal: the import within 1.5 times the .import.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/numtext.h"
#include "db/datamodule.h"
#include "import/fileimport.h"
#include "testsupport.h"

using namespace tarvo;
using Clock = std::chrono::steady_clock;

static double segundos(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

int main(int argc, char** argv) {
    const int linhas = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rodadas = argc > 2 ? std::atoi(argv[2]) : 3;
    test::TempDir dir;

    // The same measurements as a .cop file and as CSV rows of table Medida.
    std::string cop = "1 BENCH\r\n", csv;
    cop.reserve(static_cast<size_t>(linhas) * 48);
    csv.reserve(static_cast<size_t>(linhas) * 64);
    for (int i = 1; i <= linhas; ++i) {
        int dia = 1 + i % 28, mes = 1 + i % 12, ano = i % 100;
        char data[16], iso[16];
        std::snprintf(data, sizeof data, "%02d/%02d/%02d", dia, mes, ano);
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", ano < 21 ? 2000 + ano : 1900 + ano, mes, dia);
        double cota = 50 + (i % 700), vazao = 0.5 + (i % 9000) * 0.37, vel = 0.1 + (i % 30) * 0.05,
               area = 10 + (i % 400) * 1.25;
        cop += std::string(data) + " " + std::to_string(i) + " " + fixed(cota, 0) + " " +
               fixed(vazao, 2) + " " + fixed(vel, 2) + " " + fixed(area, 2) + "\r\n";
        csv += "1," + std::to_string(i) + "," + iso + "," + fixed(cota, 0) + "," + fixed(vazao, 2) +
               "," + fixed(area, 2) + "," + fixed(vel, 2) + ",0," + std::to_string(i) + "\n";
    }
    auto copPath = (dir / "bench.cop").string();
    auto csvPath = (dir / "bench.csv").string();
    test::writeFile(copPath, cop);
    test::writeFile(csvPath, csv);

    // 1. tarvo import
    std::filesystem::create_directories(dir / "a");
    db::TDM dm;
    dm.open(dir / "a");
    db::Estacao e;
    e.Codigo = 1;
    e.Descricao = "BENCH";
    dm.insertEstacao(e);
    double melhorImport = 1e9;
    long inseridos = 0;
    for (int r = 0; r < rodadas; ++r) {
        auto t0 = Clock::now();
        inseridos = import::ImportaDadosCOP(dm, copPath, import::ImportHooks{}).inseridos;
        melhorImport = std::min(melhorImport, segundos(t0));
    }
    dm.close();

    // 2. sqlite3 .import of the CSV rows into the same table of a database of
    //    the same schema, after deleting the previous rows
    std::filesystem::create_directories(dir / "b");
    {
        db::TDM b;
        b.open(dir / "b");
        b.insertEstacao(e);
    }
    auto dbB = (dir / "b" / db::TDM::kFileName).string();
    std::string cmd = "sqlite3 '" + dbB + "' 'DELETE FROM Medida' '.import --csv " + csvPath +
                      " Medida' 2>&1";
    double melhorCsv = 1e9;
    for (int r = 0; r < rodadas; ++r) {
        std::string saida;
        auto t0 = Clock::now();
        int rc = test::runCommand(cmd, &saida);
        double t = segundos(t0);
        if (rc != 0) {
            std::printf("sqlite3 .import failed (%d): %s\n", rc, saida.c_str());
            return 1;
        }
        melhorCsv = std::min(melhorCsv, t);
    }
    db::TDM b;
    b.open(dir / "b");
    auto st = b.db().prepare("SELECT count(*) FROM Medida");
    st.step();
    long csvRows = static_cast<long>(st.getInt(0));

    std::printf(".cop file: %d lines, %zu bytes\n", linhas, cop.size());
    std::printf("tarvo import (ImportaDadosCOP): %.3f s  (%ld rows)\n", melhorImport, inseridos);
    std::printf("sqlite3 .import of CSV:         %.3f s  (%ld rows)\n", melhorCsv, csvRows);
    std::printf("ratio import/.import:           %.2f  (goal: at most 1.5)\n", melhorImport / melhorCsv);
    if (inseridos != linhas || csvRows != linhas) {
        std::printf("MISMATCH: row counts differ\n");
        return 1;
    }
    return 0;
}
