#pragma once
// The report of a measurement import on the command line: its lines on
// standard output, or the JSON object of --json.
#include <cstdint>
#include <string>

#include "import/plano.h"

namespace tarvo::cli {

// Keys of the --json answer of the measurement imports (documented in the
// usage texts):
//   {"station": code, "read": rows read, "imported": rows written (with
//    --dry-run, the rows that would be), "dry_run": bool,
//    "skipped": [...], "renumbered": [...]}  (see import::escrevePlanoJson)
extern const char* const kUsoJsonPlano;

std::string jsonDoPlano(int64_t estacao, const import::PlanoImportacao& p, bool dryRun);
// Every line of the report when something was skipped or renumbered or with
// --dry-run (then followed by a line saying nothing was written).
void mostraPlano(const import::PlanoImportacao& p, bool dryRun);

} // namespace tarvo::cli
