#include "db/demo.h"

#include <cmath>
#include <cstdint>

#include "extrapolation/geometria.h"

namespace tarvo::db {

namespace {
// A tiny deterministic generator so the demo is the same on every machine.
struct Lcg {
    uint64_t s;
    double uniform() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    }
    double normal() {
        double u1 = uniform(), u2 = uniform();
        if (u1 < 1e-12) u1 = 1e-12;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
};

// Cross-section of the demo station: distance (m) and bed elevation (cm on the
// gauge scale). A wide channel whose bed lies near the curve's datum (h0 =
// 35 cm), so the wetted areas and conveyance factors of the measurements agree
// with the section and the Stevens and Manning methods continue the curve; the
// left bank (820 cm) is the lower one.
const double kSection[][2] = {
    {0, 820},  {3, 700},  {6, 520},  {9, 330},  {12, 150}, {15, 60},  {20, 40},  {28, 36},
    {36, 35},  {44, 37},  {52, 36},  {60, 38},  {66, 45},  {70, 90},  {74, 210}, {78, 380},
    {82, 540}, {86, 680}, {90, 790}, {94, 850},
};
} // namespace

int64_t createDemoStation(TDM& dm) {
    Transaction t(dm.db());
    if (!dm.rioPorId(58000000)) dm.insertRio(Rio{58000000, "RIO PARAIBA DO SUL"});
    Estacao e;
    e.Codigo = DemoLaw::codigo;
    e.Descricao = "JACAREI (DEMONSTRAÇÃO)";
    e.Rio = 58000000;
    int64_t id = dm.insertEstacao(e);

    std::vector<Ponto> secao;
    for (auto& p : kSection) secao.push_back(Ponto{static_cast<double>(id), p[0], p[1], 0, {}});
    Lcg rng{20240611};
    Date d{1995, 3, 14};
    for (int i = 1; i <= 64; ++i) {
        // stages spread between 45 cm and 520 cm, more often low than high
        double u = rng.uniform();
        double h = std::round(45 + 475 * u * u * (0.6 + 0.4 * rng.uniform()));
        double q = DemoLaw::k * std::pow(h / 100.0 - DemoLaw::h0, DemoLaw::m);
        q *= 1.0 + 0.04 * rng.normal();
        // the wetted area of the surveyed section at this stage, with a little
        // measuring noise
        double area = extrapolation::CARGEO(secao, h / 100.0).Area * (1.0 + 0.02 * std::sin(1.7 * i));
        double v = q / area;
        Medida m;
        m.Estacao = static_cast<double>(id);
        m.Numero = i;
        m.Data = d;
        m.Cota = h;
        m.Vazao = std::round(q * 1000) / 1000;
        m.Area = std::round(area * 100) / 100;
        m.Velocidade = std::round(v * 1000) / 1000;
        dm.insertMedida(m);
        // next visit roughly every three months
        long s = d.serial() + 70 + static_cast<long>(rng.uniform() * 45);
        d = Date::fromSerial(s);
    }
    for (auto& p : secao) dm.insertPonto(p);
    t.commit();
    return id;
}

} // namespace tarvo::db
