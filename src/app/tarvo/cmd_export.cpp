// Spreadsheet exports: tarvo export measurements | workbook | extrapolation.
#include <filesystem>
#include <iostream>
#include <string>

#include "cli.h"
#include "common/numtext.h"
#include "curves/curvefile.h"
#include "db/datamodule.h"
#include "extrapolation/extrapolacoes.h"
#include "curves/validacao.h"
#include "fitting/analise.h"
#include "reports/exportacoes.h"

namespace tarvo::cli {
namespace {

// A --station text that is not an integer is a UsageError. A well-formed code with no matching
// station is a plain Error instead.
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
    // The extension alone picks the format. Only ".csv" or ".CSV" goes to the CSV writer;
    // "out.Csv", "out.xls" or a name with no extension all go to the spreadsheet writer.
    const std::string ext = std::filesystem::path(arquivo).extension().string();
    if (ext == ".csv" || ext == ".CSV")
        reports::exportarMedicoesEstacaoCsv(dm, e.IdEstacao, arquivo);
    else
        reports::exportarMedicoesEstacao(dm, e.IdEstacao, arquivo);
    std::cerr << "Medições da estação " << e.Codigo << " gravadas em " << arquivo << "\n";
    return 0;
}

// The analysis of the curve file's station with its segments rebuilt.
void carregarAnalise(fitting::Analise& analise, const ArgList& a) {
    // CarregarCurvas returns the number of segments read. That count is reported on standard error
    // together with the code of the station the analysis now holds.
    const int n = curves::CarregarCurvas(analise, a.required("--curves"));
    std::cerr << "Curvas carregadas: " << n << " trecho(s) da estação "
              << analise.EstacaoAtual().Codigo << "\n";
}

int exportWorkbook(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--curves"}, {});
    const std::string& arquivo = a.at(0, "o arquivo de saída");
    db::TDM dm;
    dm.open(a.required("--data"));
    fitting::Analise analise(dm);
    // Every warning the analysis raises goes to standard error as one line; the second string
    // passed to Avisar is ignored.
    analise.Avisar = [](const std::string& m, const std::string&) { std::cerr << m << "\n"; };
    carregarAnalise(analise, a);
    // The sheet is built from the measurements and segments that the analysis holds once the curve
    // file has been loaded.
    reports::salvarDadosEstacao(arquivo, reports::dadosPlanilhaEstacao(dm, analise.IdEstacao(),
                                                                       analise.Medidas,
                                                                       analise.Trechos));
    std::cerr << "Arquivo gravado com sucesso!\n";
    return 0;
}

int exportExtrapolation(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--curves", "--segment", "--method", "--to", "--k"}, {});
    const std::string& arquivo = a.at(0, "o arquivo de saída");
    // The segment number is checked against 1..kMaxTrechosArquivo before anything is opened. For
    // example, "--segment 0" or "--segment abc" stops here with a usage error.
    const auto trecho = parseInteger(a.required("--segment"));
    if (!trecho || *trecho < 1 || *trecho > curves::kMaxTrechosArquivo)
        throw UsageError("número de trecho inválido: " + a.required("--segment") + " (de 1 a " +
                         std::to_string(curves::kMaxTrechosArquivo) + ")");
    // --to is required. numeroOpcao rejects "inf", "nan" and values outside its default range of
    // -1e9 to 1e9.
    const std::optional<double> alvo = numeroOpcao(a.required("--to"), "--to");
    const std::string metodo = a.required("--method");
    std::optional<double> k;
    // --k is required with manning and refused with log or stevens. An unknown method is rejected
    // before --k is looked at.
    if (metodo == "manning") {
        k = numeroOpcao(a.required("--k"), "--k");
    } else if (metodo != "log" && metodo != "stevens") {
        throw UsageError("método desconhecido: " + metodo + " (log, stevens ou manning)");
    } else if (a.option("--k")) {
        throw UsageError("--k vale só para o método manning");
    }

    db::TDM dm;
    dm.open(a.required("--data"));
    fitting::Analise analise(dm);
    analise.Avisar = [](const std::string& m, const std::string&) { std::cerr << m << "\n"; };
    carregarAnalise(analise, a);
    // The narrowing cast is applied only after the range check above has bounded the value.
    const int s = static_cast<int>(*trecho);
    const uint32_t cor = 0x0000FF; // red; the file does not show it
    int q = 0;
    // log and stevens each take one call. Manning takes two: PrepararManning with the target
    // stage, then ConcluirManning with the K from the command line.
    if (metodo == "log") {
        q = extrapolation::ExtrapolarLogaritmica(analise, s, *alvo, cor);
    } else if (metodo == "stevens") {
        q = extrapolation::ExtrapolarStevens(analise, s, *alvo, cor);
    } else {
        const auto preparo = extrapolation::PrepararManning(analise, s, *alvo, cor);
        q = extrapolation::ConcluirManning(analise, preparo, *k);
    }
    // q is used as a 1-based position, so q - 1 selects the new record in Extrapolacoes. at()
    // throws std::out_of_range if that position does not exist.
    reports::exportarExtrapolacao(
        arquivo, reports::extrapolacaoPlanilha(analise.EstacaoAtual().Codigo,
                                               analise.Extrapolacoes.at(static_cast<size_t>(q - 1))));
    std::cerr << "Arquivo gravado com sucesso!\n";
    return 0;
}

const char* const kUsage =
    "export measurements --data DIR --station CODE OUT.xls|xlsx|csv\n"
    "  tarvo export workbook --data DIR --curves CURVEFILE OUT.xls|xlsx\n"
    "  tarvo export extrapolation --data DIR --curves CURVEFILE --segment N "
    "--method log|stevens|manning --to STAGE_CM [--k K] OUT.xls|xlsx";

// The first word picks the export kind, and the remaining words are passed on without it. An empty
// argument list or an unknown kind is a usage error.
int cmdExport(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("falta o tipo de exportação");
    const std::string kind = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (kind == "measurements") return exportMeasurements(rest);
    if (kind == "workbook") return exportWorkbook(rest);
    if (kind == "extrapolation") return exportExtrapolation(rest);
    throw UsageError("tipo de exportação desconhecido: " + kind);
}

// The details text is what "tarvo export --help" adds after the usage lines.
Registrar r("export", kUsage, cmdExport,
            "Grava planilhas Excel (.xls): as medições da estação, o resumo das curvas de um\n"
            "arquivo de curvas, ou uma extrapolação (--to STAGE_CM: cota final em cm; --k: K de\n"
            "Manning). Cotas em cm, vazões em m³/s, áreas em m², velocidades em m/s.");

} // namespace
} // namespace tarvo::cli
