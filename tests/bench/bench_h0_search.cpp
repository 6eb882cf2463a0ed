// The h0 search of the power-law fit on 3000 gaugings spread over 1000 cm,
// side by side with the same search written with numpy (h0_search_numpy.py,
// run with the Python that has numpy: $PYTHON, else /usr/bin/python3). Prints
// the times and checks that both find the same curve. Goal: at least 3 times
// faster than the faster numpy variant.
//
// The gauge zero lies far below the gaugings (stages 1000 to 2000 cm, initial
// h0 0 cm, no cross-section), so the search evaluates 1000 candidates, each a
// full pass over the 3000 rows. Stages are read in whole centimetres, as
// gauges are; a second run uses stages in tenths of a centimetre, where
// nearly every row has a stage of its own.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fitting/ajuste.h"
#include "testsupport.h"

using namespace tarvo;
using Clock = std::chrono::steady_clock;

namespace {

struct Linha {
    std::string nome;
    double t = 0, h0 = 0, a = 0, n = 0, r = 0;
    int candidatos = 0;
};

void rodar(int linhas, double resolucao, int repeticoes, const std::string& python) {
    std::mt19937_64 g(20240607);
    std::uniform_real_distribution<double> u(1000.0, 2000.0), e(-0.04, 0.04);
    std::vector<double> cota(linhas), vazao(linhas);
    for (int i = 0; i < linhas; ++i) {
        cota[i] = std::round(u(g) / resolucao) * resolucao;
        vazao[i] = 8.0 * std::pow(cota[i] / 100 - 9.4, 1.65) * (1 + e(g));
    }
    const double cmin = *std::min_element(cota.begin(), cota.end());
    fitting::ParametrosBuscaH0 p{0, cmin, cmin, false};

    fitting::ResultadoPotencial r;
    double melhor = 1e30;
    for (int k = 0; k < repeticoes; ++k) {
        const auto t0 = Clock::now();
        r = fitting::BuscarH0(cota.data(), vazao.data(), cota.size(), p);
        melhor = std::min(melhor, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::printf("\n%d medições, cotas de %.0f a %.0f cm em passos de %g cm, %d candidatos\n", linhas, cmin,
                *std::max_element(cota.begin(), cota.end()), resolucao, r.Candidatos);
    std::printf("  %-22s %9.3f ms   h0=%.2f m  k=%.10g  m=%.10g  R=%.15g\n", "C++ (tarvo_core)", melhor * 1e3,
                r.H0, r.A, r.N, r.R);

    test::TempDir dir;
    const auto csv = dir / "linhas.csv";
    {
        std::ofstream out(csv);
        char buf[64];
        for (int i = 0; i < linhas; ++i) {
            std::snprintf(buf, sizeof buf, "%.17g,%.17g\n", cota[i], vazao[i]);
            out << buf;
        }
    }
    const auto script = std::filesystem::path(__FILE__).parent_path() / "h0_search_numpy.py";
    std::string saida;
    char args[256];
    std::snprintf(args, sizeof args, " %.17g %.17g %.17g 0 %d", p.Base, p.CotaMin, p.CotaInic, repeticoes);
    const int rc = test::runCommand(python + " '" + script.string() + "' '" + csv.string() + "'" + args, &saida);
    if (rc != 0) {
        std::printf("  numpy: não foi possível rodar (%s; instale python3-numpy)\n%s", python.c_str(), saida.c_str());
        return;
    }
    std::istringstream in(saida);
    double maisRapido = 1e30;
    Linha l;
    while (in >> l.nome >> l.t >> l.h0 >> l.a >> l.n >> l.r >> l.candidatos) {
        const bool igual = l.h0 == r.H0 && l.candidatos == r.Candidatos &&
                           std::fabs(l.a - r.A) <= 1e-9 * std::fabs(r.A) &&
                           std::fabs(l.n - r.N) <= 1e-9 * std::fabs(r.N) && std::fabs(l.r - r.R) <= 1e-12;
        std::printf("  %-22s %9.3f ms   h0=%.2f m  k=%.10g  m=%.10g  R=%.15g  %s\n", l.nome.c_str(),
                    l.t * 1e3, l.h0, l.a, l.n, l.r, igual ? "mesmo resultado" : "RESULTADO DIFERENTE");
        maisRapido = std::min(maisRapido, l.t);
    }
    std::printf("  C++ é %.1f vezes mais rápido que o numpy mais rápido (meta: 3)\n", maisRapido / melhor);
}

} // namespace

int main(int argc, char** argv) {
    const int linhas = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int repeticoes = argc > 2 ? std::atoi(argv[2]) : 5;
    std::string python = std::getenv("PYTHON") ? std::getenv("PYTHON") : "";
    if (python.empty()) python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    rodar(linhas, 1.0, repeticoes, python);
    rodar(linhas, 0.1, repeticoes, python);
    return 0;
}
