#pragma once
#include "db/datamodule.h"

namespace tarvo::db {

// Fills an open data directory with one realistic example station: its river,
// 64 measurements drawn from a known power law with noise (dates, areas and
// velocities included) and a surveyed cross-section. Returns its IdEstacao.
int64_t createDemoStation(TDM& dm);

// The law the demo measurements follow: Q = k * (h/100 - h0)^m, h in cm.
struct DemoLaw {
    static constexpr double k = 38.5;
    static constexpr double h0 = 0.35;
    static constexpr double m = 1.62;
    static constexpr int64_t codigo = 58110002;
};

} // namespace tarvo::db
