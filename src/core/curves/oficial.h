#pragma once
// The agency's official rating curves of a station (table Curva_oficial), as
// downloaded from HidroWeb: segments valid over a period of dates and a range
// of stages, each an equation (power Q = a (H - h0)^n, or a polynomial in H,
// H and h0 in metres) or a table of discharges by stage step.
//
// Reading, replacing and evaluating them; the windows and the command line
// both use these.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
#include "db/records.h"
#include "db/sqlite.h"

namespace tarvo::curves {

// Text of a deviation where no official curve applies.
inline constexpr const char* kSemCurvaOficial = "sem curva oficial";

enum class TipoEquacao { Potencia = 1, Linear = 2, Parabolica = 3, Cubica = 4 };

struct CurvaOficial {
    int64_t id = 0;                       // IdCurvaOficial
    int64_t estacao = 0;                  // IdEstacao
    int nivel = 2;                        // 1 bruto, 2 consistido
    Date inicio, fim;                     // validity, both days included
    std::optional<double> cotaMin, cotaMax; // cm; a missing bound does not limit
    std::string numero;                   // "02/03"
    int tipoCurva = 1;                    // 1 equação, 2 tabela
    std::optional<int> tipoEquacao;       // TipoEquacao, for tipoCurva 1
    std::optional<double> a, h0, n;
    std::optional<double> a0, a1, a2, a3;
    std::optional<double> passo;          // cm, for a table
    std::vector<double> tabela;           // Q at cotaMin, cotaMin + passo, ...

    // "Q = 20,2285 (H - 0,47)^2,370" and the like (decimal comma).
    std::string equacao() const;
    bool valeEm(const Date& d) const { return inicio <= d && d <= fim; }
    bool cobre(double cotaCm) const {
        return (!cotaMin || *cotaMin <= cotaCm) && (!cotaMax || cotaCm <= *cotaMax);
    }
};

// Discharge (m3/s) of a segment at a stage in cm; nothing where the segment
// does not define one (stage below h0 in a power law, outside a table, a
// negative result).
std::optional<double> vazaoOficial(const CurvaOficial& c, double cotaCm);

// A point of an official curve's line: stage (cm) and discharge (m3/s).
struct PontoOficial {
    double cota = 0, vazao = 0;
};
// The line of a segment over the stages from `de` to `ate` (cm), within the
// segment's own stage range: `passos` equal steps, plus the steps of a table
// curve, so a table is drawn through its own points. Where the segment gives
// no discharge (below h0, a negative result) the line breaks: each piece is a
// run of two or more points. Nothing when the ranges do not meet.
std::vector<std::vector<PontoOficial>> linhaCurvaOficial(const CurvaOficial& c, double de,
                                                         double ate, int passos = 200);

// The segment applying to a date and a stage: among the segments of `nivel`
// (or of any level when none is given, consisted ones first) valid on the date
// and covering the stage, the first (in stored order) that gives a discharge.
const CurvaOficial* curvaOficialPara(const std::vector<CurvaOficial>& curvas, const Date& data,
                                     double cotaCm, std::optional<int> nivel = std::nullopt);

// Deviation of a measurement from the official curve, in per cent, with the
// formula of the fitted segments: (Q curve − Q measured) / Q measured · 100.
struct DesvioOficial {
    const CurvaOficial* curva = nullptr;  // null: no official curve applies
    std::optional<double> calculada;      // Q of the curve, m3/s
    std::optional<double> desvio;         // %, nothing when no curve or Q measured = 0
    // "Oficial: 3,25%" style number ("3,25%"), or kSemCurvaOficial.
    std::string texto() const;
};
DesvioOficial desvioOficial(const std::vector<CurvaOficial>& curvas, const db::Medida& m,
                            std::optional<int> nivel = std::nullopt);

// ---- storage

// A station's official curves, by level (consisted first), period start, then
// stored order. `nivel` restricts to one level.
std::vector<CurvaOficial> curvasOficiais(db::Database& db, int64_t idEstacao,
                                         std::optional<int> nivel = std::nullopt);
// Replaces the station's curves of a level with `curvas` (whose estacao and
// nivel are ignored). Runs inside the caller's transaction.
void substituiCurvasOficiais(db::Database& db, int64_t idEstacao, int nivel,
                             const std::vector<CurvaOficial>& curvas);

} // namespace tarvo::curves
