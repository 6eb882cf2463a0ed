#pragma once
// Hydraulic geometry of a station's surveyed cross-section: wetted area, top
// width, wetted perimeter and hydraulic radius at a stage (CARGEO), the
// conveyance factor A·R^0.666 built from them, and the lower of the two banks,
// which bounds the stage the Stevens and Manning methods may reach.
//
// Section points: X in metres, Y in centimetres on the stage scale. The
// profile runs in distance order whatever order the points come in; points at
// the same distance keep their given order (a vertical bank typed top down or
// bottom up), which is also the order qu_ponto1 delivers them.
#include <optional>
#include <vector>

#include "db/records.h"

namespace tarvo::extrapolation {

// Geometry of the wet part of the section at one stage, all in metres.
struct Geometria {
    double Area = 0;            // wetted area A, m2
    double RaioHidraulico = 0;  // R = A / P; 0 when the perimeter is 0
    double LarguraSuperior = 0; // water-surface width B, less dry stretches inside it
    double Perimetro = 0;       // wetted perimeter P
};

// One vertex of the wetted outline, metres.
struct Vertice {
    double x = 0;
    double y = 0;
};

// The points in distance order, equal distances in their given order.
std::vector<db::Ponto> EmOrdemDeDistancia(std::vector<db::Ponto> pontos);

// The wetted outline at stage h (metres): the points at or below h, in distance order,
// with the crossings of the profile with the water line inserted.
std::vector<Vertice> ContornoMolhado(const std::vector<db::Ponto>& pontos, double h);

// Geometry at stage h in metres (callers pass the stage in cm / 100.0).
// A stage at or below the lowest point of the section gives area 0, radius 0
// (there is no wetted perimeter); so does a section without points.
Geometria CARGEO(const std::vector<db::Ponto>& pontos, double h);

// The exponent of the hydraulic radius in the conveyance factor: the decimal
// 0.666, not two thirds.
inline constexpr double kExpoenteRaio = 0.666;

// A·exp(0.666·ln R); 0 when R is not positive (a dry or empty section), so
// no logarithm of a non-positive number is ever taken.
double FatorConducao(double area, double raio);

// The banks of the section, in centimetres like the stage.
struct Margens {
    double Meio = 0;           // distance of the lowest point (the greatest one on ties)
    double Esquerda = 0;       // highest point left of it; 0 when there is none
    double Direita = 0;        // highest point right of it; 0 when there is none
    double Menor = 0;          // the lower bank: the smaller of the two
};

// The lower bank of a section. Points at exactly the lowest point's distance
// belong to neither side. Nothing when the section has no points.
std::optional<Margens> CalcularMargens(const std::vector<db::Ponto>& pontos);

} // namespace tarvo::extrapolation
