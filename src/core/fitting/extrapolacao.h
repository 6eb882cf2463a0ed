#pragma once
// The record of one extrapolated curve: 30 points computed from a fitted
// segment by one of the three methods, with the geometry the Stevens and
// Manning methods use at each point. A record is written once, when its
// extrapolation is made, and not changed afterwards.
#include <array>
#include <cstdint>

namespace tarvo::fitting {

inline constexpr int kPontosExtrapolacao = 30;

// Methods of extrapolation, as stored in `Metodo`.
enum MetodoExtrapolacao : int { ExtrapLogaritmica = 1, ExtrapStevens = 2, ExtrapManning = 3 };

// One extrapolated point: discharge (m3/s) then stage (cm).
struct PontoExtrapolado {
    double Vazao = 0;
    double Cota = 0;
};

struct tExtrapolacao {
    int Metodo = 0;  // 1 logarithmic, 2 Stevens, 3 Manning
    // Stage rising from the segment's highest stage to the target stage.
    std::array<PontoExtrapolado, kPontosExtrapolacao> PontosExtrapolados{};
    // Conveyance factor A·R^0.666 at each point's stage (Stevens and Manning).
    std::array<double, kPontosExtrapolacao> FatorConducao{};
    // Wetted area, m2, at each point's stage (Stevens and Manning).
    std::array<double, kPontosExtrapolacao> AreaMolhada{};
    // Line colour, 0x00BBGGRR.
    uint32_t Cor = 0;
    // Set when the extrapolation is made; cleared at every analysis start.
    bool Definida = false;
    // The K used (Manning only).
    double KManning = 0;
    // Number (1-based) of the segment the extrapolation was made from; 0 when
    // not known.
    int Trecho = 0;
    // When the record joined the analysis (see TTrecho::Ordem).
    uint64_t Ordem = 0;
};

} // namespace tarvo::fitting
