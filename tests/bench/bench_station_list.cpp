// Station list over a large database: the list query with two count queries
// per station (as the list was first specified) against the single grouped
// statement the data module runs. Prints both times; goal: within 2x.
#include <chrono>
#include <cstdio>

#include "db/datamodule.h"
#include "testsupport.h"

using namespace tarvo;
using Clock = std::chrono::steady_clock;

// Takes the station count and the measurement count from the command line, defaulting to 20000 and
// 1000000; a non-numeric argument reads as 0 through atoi.
int main(int argc, char** argv) {
    const int stations = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int measurements = argc > 2 ? std::atoi(argv[2]) : 1000000;
    test::TempDir dir;
    db::TDM dm;
    dm.open(dir.path());
    auto& d = dm.db();
    {
        // All inserts share one transaction and commit once, so building a million rows does not
        // pay a commit per row.
        db::Transaction t(d);
        auto ins = d.prepare("INSERT INTO Estacao (Rio, Codigo, Descricao) VALUES (?, ?, ?)");
        for (int i = 0; i < stations; ++i) {
            ins.reset();
            // Rio cycles over the 50 river ids inserted next, so every station's left join finds a
            // river name.
            ins.bind(1, static_cast<double>(i % 50)).bind(2, int64_t(10000000 + i)).bind(3, "ESTACAO");
            ins.run();
        }
        auto rio = d.prepare("INSERT INTO Rio (IdRio, Nome) VALUES (?, 'RIO')");
        for (int i = 0; i < 50; ++i) {
            rio.reset();
            rio.bind(1, static_cast<double>(i));
            rio.run();
        }
        auto med = d.prepare("INSERT INTO Medida (Estacao, Numero, Cota, Vazao, Ponto_obrigatorio)"
                             " VALUES (?, ?, 100, 10, 0)");
        for (int i = 0; i < measurements; ++i) {
            med.reset();
            // Measurements go round-robin over station ids 1 to stations: with 20000 stations, i =
            // 20001 gives station 2 and Numero 1.
            med.bind(1, static_cast<double>(1 + i % stations)).bind(2, static_cast<double>(i / stations));
            med.run();
        }
        auto pt = d.prepare("INSERT INTO Ponto (Estacao, X, Y) VALUES (?, 1, 2)");
        // Three points per station, in the same round-robin order.
        for (int i = 0; i < stations * 3; ++i) {
            pt.reset();
            pt.bind(1, static_cast<double>(1 + i % stations));
            pt.run();
        }
        t.commit();
    }
    std::printf("database: %d stations, %d measurements\n", stations, measurements);

    // 1. list query, then two counts per row
    auto t0 = Clock::now();
    long long sum1 = 0;
    {
        auto list = d.prepare(
            "SELECT estacao.IdEstacao, estacao.Rio, estacao.Codigo, estacao.Ordem, estacao.Descricao,"
            " rio.nome, (select distinct perfil from ponto as p where p.estacao = estacao.IdEstacao)"
            " as perfil FROM estacao left JOIN rio ON (estacao.Rio = rio.IdRio) ORDER BY estacao.Codigo");
        auto cm = d.prepare("select count(*) as total from medida where estacao = ?");
        auto cp = d.prepare("select count(*) as total from ponto where estacao = ?");
        // Each listed station resets and rebinds both prepared counts, so the list costs two extra
        // queries per row.
        while (list.step()) {
            int64_t id = list.getInt(0);
            cm.reset();
            cm.bind(1, id);
            cm.step();
            cp.reset();
            cp.bind(1, id);
            cp.step();
            // The summed totals are checked against the single statement's totals at the end.
            sum1 += cm.getInt(0) + cp.getInt(0);
        }
    }
    double perRow = std::chrono::duration<double>(Clock::now() - t0).count();

    // 2. the single statement of the data module
    auto t1 = Clock::now();
    // Only the data-module call is inside the timing; its totals are summed afterwards.
    auto rows = dm.qu_estacao1();
    double single = std::chrono::duration<double>(Clock::now() - t1).count();
    long long sum2 = 0;
    for (auto& r : rows) sum2 += r.total_medida + r.total_secao;

    std::printf("list + 2 counts per row: %.3f s\n", perRow);
    std::printf("single statement:        %.3f s  (%zu rows)\n", single, rows.size());
    // A ratio below 1 means the single statement was faster than the per-row counts.
    std::printf("ratio single/per-row:    %.2f  (goal: at most 2)\n", single / perRow);
    // Differing totals make the run exit 1, whatever the times were.
    if (sum1 != sum2) {
        std::printf("MISMATCH: counts differ (%lld vs %lld)\n", sum1, sum2);
        return 1;
    }
    return 0;
}
