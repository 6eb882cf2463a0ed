#pragma once
#include "db/sqlite.h"

namespace tarvo::db {

// Creates the six empty tables with their keys and indexes.
void createSchema(Database& db);
// Adds the tables that came later (official curves) when missing.
void updateSchema(Database& db);
// True when all six tables are present.
bool hasSchema(Database& db);
// Names of the six tables, in stored order.
extern const char* const kTableNames[6];

} // namespace tarvo::db
