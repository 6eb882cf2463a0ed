#pragma once
// Filling a data folder by hand: rivers created and renamed, stations created
// from the command line, and the mark by which an open analysis sees that its
// station's data changed underneath it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "db/datamodule.h"

namespace tarvo::entry {

// What a station without a river shows in lists and summaries.
inline constexpr const char* kRioIndefinido = "sem rio definido";

// The problem with a river name typed for a new river or for renaming
// `idProprio`: empty, longer than 30 characters, or the name of another river
// (letter case aside). Empty when the name may be stored.
std::string conferirNomeRio(db::TDM& dm, const std::string& nome,
                            std::optional<double> idProprio = std::nullopt);

// Stores a new river under the trimmed name and returns its key. Rivers typed
// here get negative keys (-1, -2, ...): Hidro river codes are positive, so a
// later Hidro river table never lands on one. A bad name raises an Error
// with the message of conferirNomeRio.
double criarRio(db::TDM& dm, const std::string& nome);

// Renames a stored river; an Error when the name is bad or the river is gone.
void renomearRio(db::TDM& dm, double idRio, const std::string& nome);

// A new station: code, name (at most 30 characters kept) and, when given, a
// river that must exist. Its IdEstacao; an Error naming the problem (river
// missing, code taken, name empty).
int64_t criarEstacao(db::TDM& dm, int64_t codigo, const std::string& nome,
                     std::optional<double> idRio);

// A mark of what an analysis of the station reads: the station row and its
// measurements (not the mandatory-point copies an analysis writes). Two marks
// differ when any of that changed in between; a missing station has mark 0.
std::size_t marcaDadosEstacao(db::TDM& dm, int64_t idEstacao);

} // namespace tarvo::entry
