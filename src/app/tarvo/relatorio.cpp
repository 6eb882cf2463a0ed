/*
 * Reports a measurement import plan on the command line. jsonDoPlano writes the station, the
 * counts and the dry-run mark, then lets import::escrevePlanoJson add its entries inside the same
 * object. mostraPlano prints the plan's report lines to standard output.
 */
#include "relatorio.h"

#include <stdexcept>

#include "cli.h"
#include "common/json.h"

namespace tarvo::cli {

const char* const kUsoJsonPlano =
    "    --dry-run: lê o arquivo, mostra o relatório e não grava nada\n"
    "    --json: {\"station\", \"read\", \"imported\", \"dry_run\","
    " \"skipped\": [{\"where\", \"number\", \"date\", \"stage_cm\", \"q\", \"reason\"}],"
    " \"renumbered\": [{\"where\", \"old\", \"new\", \"date\", \"stage_cm\", \"q\", \"reason\"}]}";

std::string jsonDoPlano(int64_t estacao, const import::PlanoImportacao& p, bool dryRun) {
    JsonWriter w;
    w.beginObject();
    w.key("station").value(static_cast<long long>(estacao));
    w.key("read").value(static_cast<long long>(p.lidas));
    // "imported" is the size of the plan's gravar list, whether or not anything is actually
    // written.
    w.key("imported").value(static_cast<long long>(p.gravar.size()));
    w.key("dry_run").value(dryRun);
    import::escrevePlanoJson(w, p);
    w.endObject();
    return w.str() + "\n";
}

void mostraPlano(const import::PlanoImportacao& p, bool dryRun) {
    if (p.temRelatorio() || dryRun)
        for (auto& l : p.relatorio()) out(l + "\n");
    if (dryRun) out("Simulação (--dry-run): nada foi gravado.\n");
}

} // namespace tarvo::cli
