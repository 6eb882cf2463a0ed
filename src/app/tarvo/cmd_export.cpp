// Spreadsheet exports: tarvo export measurements | workbook | extrapolation.
#include <iostream>
#include <string>

#include "cli.h"
#include "common/numtext.h"
#include "db/datamodule.h"
#include "reports/exportacoes.h"

namespace tarvo::cli {
namespace {

db::Estacao estacaoDoCodigo(db::TDM& dm, const std::string& texto) {
    auto codigo = parseInteger(texto);
    if (!codigo) throw UsageError("código de estação inválido: " + texto);
    auto e = dm.estacaoPorCodigo(*codigo);
    if (!e) throw Error("Estação " + texto + " não encontrada.");
    return *e;
}

int exportMeasurements(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--station"}, {});
    const std::string& arquivo = a.at(0, "o arquivo de saída");
    db::TDM dm;
    dm.open(a.required("--data"));
    const db::Estacao e = estacaoDoCodigo(dm, a.required("--station"));
    reports::exportarMedicoesEstacao(dm, e.IdEstacao, arquivo);
    std::cerr << "Medições da estação " << e.Codigo << " gravadas em " << arquivo << "\n";
    return 0;
}

const char* const kUsage =
    "export measurements --data DIR --station CODE OUT.xls\n"
    "  tarvo export workbook --data DIR --curves CURVEFILE OUT.xls\n"
    "  tarvo export extrapolation --data DIR --curves CURVEFILE --segment N "
    "--method log|stevens|manning --to STAGE_CM [--k K] OUT.xls";

int cmdExport(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("falta o tipo de exportação");
    const std::string kind = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (kind == "measurements") return exportMeasurements(rest);
    throw UsageError("tipo de exportação desconhecido: " + kind);
}

Registrar r("export", kUsage, cmdExport);

} // namespace
} // namespace tarvo::cli
