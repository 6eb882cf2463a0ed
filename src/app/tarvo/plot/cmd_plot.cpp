// tarvo plot: the analysis chart of a station or a curve file as a picture
// (PNG, SVG, PDF or BMP), drawn by the windows' chart without a display.
#include <QApplication>
#include <QFileInfo>
#include <QString>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/tarvo/cli.h"
#include "common/error.h"
#include "common/numtext.h"
#include "curves/curvefile.h"
#include "db/datamodule.h"
#include "fitting/analise.h"
#include "ui/views/Grafico.h"
#include "views/figura.h"

namespace tarvo::cli {
namespace {

// Returns padrao when the option is absent. A given value must be an integer from 50 to 20000
// inclusive.
int tamanho(const ArgList& a, const char* opcao, int padrao) {
    const auto v = a.option(opcao);
    if (!v) return padrao;
    const auto n = parseInteger(*v);
    if (!n || *n < 50 || *n > 20000)
        throw UsageError(std::string(opcao) + " deve ser um inteiro de 50 a 20000: " + *v);
    return static_cast<int>(*n);
}

int cmdPlot(const std::vector<std::string>& args) {
    ArgList a(args, {"--data", "--station", "--curves", "--out", "--width", "--height"}, {"--log"});
    if (!a.positional().empty()) throw UsageError("argumento inesperado: " + a.positional()[0]);
    const auto estacao = a.option("--station");
    const auto curvas = a.option("--curves");
    // Equal has_value results mean both options or neither were given. Exactly one is required.
    if (estacao.has_value() == curvas.has_value()) throw UsageError("use --station CODE ou --curves FILE");
    const std::string saida = a.required("--out");
    // The extension is lower-cased, so "FIG.PNG" is accepted like "fig.png".
    const QString ext = QFileInfo(QString::fromStdString(saida)).suffix().toLower();
    if (ext != "png" && ext != "svg" && ext != "pdf" && ext != "bmp")
        throw UsageError("o arquivo de saída deve terminar em .png, .svg, .pdf ou .bmp: " + saida);
    const int largura = tamanho(a, "--width", 1000);
    const int altura = tamanho(a, "--height", 700);

    db::TDM dm;
    dm.open(a.required("--data"));
    fitting::Analise analise(dm);
    analise.Avisar = [](const std::string& m, const std::string&) { std::cerr << m << "\n"; };
    LimpezaObrigatorios limpeza{analise};
    if (curvas) {
        curves::CarregarCurvas(analise, *curvas, '.');
    } else {
        // A code that is not an integer is a usage error. A valid code with no station is an
        // Error, with exit status 1.
        const auto codigo = parseInteger(*estacao);
        if (!codigo) throw UsageError("código de estação inválido: " + *estacao);
        const auto e = dm.estacaoPorCodigo(*codigo);
        if (!e) throw Error("Estação " + *estacao + " não encontrada.");
        analise.IniciarAnalise(e->IdEstacao);
    }
    // Checked before Qt is started, so an empty analysis fails without creating the application.
    if (analise.Medidas.empty())
        throw Error("Não há medições para a estação " + std::to_string(analise.EstacaoAtual().Codigo) + ".");

    // The chart is a widget: run it on the offscreen platform, no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The environment variable is set before QApplication is constructed, because the platform is
    // chosen there. argc and argv stay alive in this scope for as long as app exists.
    int argc = 1;
    char nome[] = "tarvo";
    char* argv[] = {nome, nullptr};
    QApplication app(argc, argv);

    ui::Grafico g;
    // The widget is sized to the requested pixels before drawing, and saveImage receives the same
    // size.
    g.resize(largura, altura);
    g.setAxisCaptions(QStringLiteral("Vazão (m³/s)"), QStringLiteral("Cota (cm)"));
    g.setBackgroundColor(Qt::white);
    g.setOuterColor(Qt::white);
    views::desenharAnalise(g.model(), analise);
    // Log axes are switched on after the analysis is drawn and before the replot that lays it out.
    if (a.flag("--log")) {
        g.setLogX();
        g.setLogY();
    }
    g.replot();
    if (!g.saveImage(QString::fromStdString(saida), largura, altura))
        throw Error("Não foi possível gravar o arquivo \"" + saida + "\".");
    std::cerr << "Figura gravada em " << saida << "\n";
    return 0;
}

Registrar r("plot",
            "plot --data DIR (--station CODE | --curves FILE) --out FILE.png|svg|pdf"
            " [--width PX] [--height PX] [--log]",
            cmdPlot,
            "Desenha o gráfico cota × vazão da análise (medições; com --curves, os trechos e\n"
            "suas curvas) sem tela. Cotas em cm, vazões em m³/s.\n"
            "  --out FILE     .png ou .bmp (imagem), .svg ou .pdf (vetorial)\n"
            "  --width/--height PX  tamanho em pixels (padrão 1000 × 700)\n"
            "  --log          eixos logarítmicos");

} // namespace
} // namespace tarvo::cli
