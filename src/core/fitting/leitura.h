#pragma once
// Read-only statements over the measurement table. Segment conditions are SQL
// texts that may come from a file; they are prepared under an authorizer that
// lets them read table medida and nothing else, and a text holding more than
// one statement is refused.
#include <string>

#include "db/sqlite.h"

namespace tarvo::fitting {

// Prepares one SELECT that may read only table medida (and call SQL
// functions). Raises a tarvo::Error with a Portuguese message when the text
// holds a second statement, would write or read anything else, or does not
// compile.
db::Statement PrepararLeitura(db::Database& db, const std::string& sql);

} // namespace tarvo::fitting
