/*
 * Two dialogs: one picks a fitting algorithm, and the other lists the data charts' point groups so
 * that each ticked row is fitted as a segment on the analysis screen. Ticking or double-clicking a
 * row runs lstPontosClick, which asks through the replaceable escolherAlgoritmo and digitarNumero
 * steps, checks the answer and writes it into the row's Algoritmo and Parâmetro text. The button
 * later reads those texts back, so the columns are the only state between asking and fitting.
 * preenchendo_ makes the dialog ignore check changes it makes itself.
 */
#include "ui/views/TfrmPontosCurvaTarvo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "common/error.h"
#include "common/numtext.h"
#include "db/datamodule.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Cores.h"
#include "ui/shell/Entradas.h"
#include "ui/shell/Messages.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

namespace {

const QString kPotencial = QStringLiteral("Potencial (QELM)");
const QString kPolinomial = QStringLiteral("Polinomial");

// Reads the low byte as red, the next byte as green and the third as blue, and drops the top byte;
// for example, 0x0000FF gives pure red.
QColor qcor(views::Cor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Uses the first character of the UI locale's decimal point, or '.' when that is empty, both for
// the shown bounds and for the group descriptions, so the list and the curve summary match.
char separador() {
    QString s = uiLocale().decimalPoint();
    return s.isEmpty() ? '.' : s.at(0).toLatin1();
}

} // namespace

// ---------------------------------------------------------------- algorithm

TfrmEscolherAlgoritmo::TfrmEscolherAlgoritmo(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEscolherAlgoritmo");
    setWindowTitle(QStringLiteral("Algoritmo"));
    auto lay = new QVBoxLayout(this);
    cbAlgoritmo = new QComboBox(this);
    cbAlgoritmo->setObjectName("cbAlgoritmo");
    cbAlgoritmo->addItems({kPotencial, kPolinomial});
    // With index -1, algoritmo() returns 0, so Ok refuses until an entry is picked.
    cbAlgoritmo->setCurrentIndex(-1); // nothing chosen on showing
    cbAlgoritmo->setMinimumWidth(200);
    lay->addWidget(cbAlgoritmo);
    bo_Ok = new QPushButton(QStringLiteral("&Ok"), this);
    bo_Ok->setObjectName("bo_Ok");
    bo_Ok->setDefault(true);
    lay->addWidget(bo_Ok);
    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
}

int TfrmEscolherAlgoritmo::algoritmo() const {
    int i = cbAlgoritmo->currentIndex();
    // Maps the combo index to the algorithm code: 0 (Potencial) gives 1, 1 (Polinomial) gives 2,
    // and -1 gives 0.
    return i < 0 ? 0 : i + 1;
}

void TfrmEscolherAlgoritmo::bo_OkClick() {
    if (algoritmo() == 0) {
        mostrarMensagem(this, QStringLiteral("Atenção"),
                        QStringLiteral("Deve ser selecionado um algoritmo para traçar a curva"));
        return;
    }
    confirmado = true;
    accept();
}

std::optional<int> TfrmEscolherAlgoritmo::pedir(QWidget* parent) {
    TfrmEscolherAlgoritmo dlg(parent);
    dlg.exec();
    // Only Ok with a choice sets confirmado, so closing the window any other way yields nothing
    // even if an entry was selected.
    if (!dlg.confirmado) return std::nullopt;
    return dlg.algoritmo();
}

// ---------------------------------------------------------------- point sets

TfrmPontosCurvaTarvo::TfrmPontosCurvaTarvo(TTelaMedicao* tela, std::vector<views::GrupoPontos> grupos,
                                           double cotaMinima, QWidget* parent)
    : QDialog(parent), tela_(tela), grupos_(std::move(grupos)), cotaMinima_(cotaMinima) {
    setObjectName("frmPontosCurvaTarvo");
    setWindowTitle(QStringLiteral("Conjuntos de pontos definidos"));
    resize(640, 320);
    auto lay = new QVBoxLayout(this);
    lstPontos = new QTreeWidget(this);
    lstPontos->setObjectName("lstPontos");
    lstPontos->setRootIsDecorated(false);
    lstPontos->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPontos->setColumnCount(6);
    lstPontos->setHeaderLabels({QString(), QStringLiteral("Seleção"), QStringLiteral("De"),
                                QStringLiteral("Até"), QStringLiteral("Algoritmo"),
                                QStringLiteral("Parâmetro")});
    // The first column carries the check box, the 16-pixel colour icon and the number, so it is
    // wider.
    lstPontos->setColumnWidth(ColNumero, 48 + 24);
    lstPontos->setColumnWidth(ColSelecao, 70);
    lstPontos->setColumnWidth(ColDe, 90);
    lstPontos->setColumnWidth(ColAte, 90);
    lstPontos->setColumnWidth(ColAlgoritmo, 150);
    lstPontos->setIconSize(QSize(16, 16));
    lay->addWidget(lstPontos, 1);

    const char sep = separador();
    // Filling the rows emits itemChanged, and this flag makes lstPontosChange ignore those
    // signals.
    preenchendo_ = true;
    for (size_t i = 0; i < grupos_.size(); ++i) {
        const auto& g = grupos_[i];
        auto it = new QTreeWidgetItem(lstPontos);
        it->setText(ColNumero, QString::number(i + 1));
        it->setIcon(ColNumero, amostraDeCor(qcor(g.Cor)));
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(ColNumero, Qt::Unchecked);
        it->setText(ColSelecao, qs(views::nomeTipo(g.Tipo)));
        // bounds as the legend shows them
        auto limite = [&](const std::string& v) {
            QString t = qs(v);
            // Stage and discharge bounds get the locale separator, while date bounds stay as they
            // are; for example, "12.5" shows as "12,5" under ','.
            if (g.Tipo != views::TipoGrupo::Data && sep != '.') t.replace('.', QChar(sep));
            return t;
        };
        it->setText(ColDe, limite(g.De));
        it->setText(ColAte, limite(g.Ate));
        it->setText(ColAlgoritmo, QString::fromUtf8(kNaoDefinido));
        it->setText(ColParametro, QString::fromUtf8(kNaoDefinido));
    }
    preenchendo_ = false;

    auto lb = new QHBoxLayout;
    lb->addStretch();
    Button1 = new QPushButton(QStringLiteral("Traçar curvas para trechos selecionados"), this);
    Button1->setObjectName("Button1");
    Button1->setAutoDefault(false);
    lb->addWidget(Button1);
    lay->addLayout(lb);

    escolherAlgoritmo = [](QWidget* pai) { return TfrmEscolherAlgoritmo::pedir(pai); };
    digitarNumero = [](QWidget* pai, const QString& caption) {
        return TfrmDigitarNumero::pedir(pai, caption, 0, 0);
    };

    // setText in lstPontosClick also emits itemChanged for other columns, and only first-column
    // changes are passed on.
    connect(lstPontos, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
        if (col == ColNumero) comando(this, [this, it] { lstPontosChange(it); });
    });
    // a ticked row double-clicked gets its algorithm and parameter asked again
    connect(lstPontos, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int) {
        editando_ = it;
        comando(this, [this] { lstPontosClick(); });
    });
    connect(Button1, &QPushButton::clicked, this, [this] { comando(this, [this] { Button1Click(); }); });
}

// Forgets any row remembered from an earlier run before the dialog is executed.
void TfrmPontosCurvaTarvo::FormShow() { editando_ = nullptr; }

void TfrmPontosCurvaTarvo::lstPontosChange(QTreeWidgetItem* item) {
    // Unticking, filling and changes made before the dialog is visible are ignored, so only a row
    // that the user newly ticks is asked about.
    if (preenchendo_ || !item || !isVisible()) return;
    if (item->checkState(ColNumero) != Qt::Checked) return;
    editando_ = item;
    lstPontosClick();
}

// Asks for the algorithm and then the parameter for editando_. A cancel, an unknown code or a
// rejected value unticks the row under preenchendo_, so the untick does not re-enter this method.
// The row's previous texts stay, but only ticked rows are fitted.
void TfrmPontosCurvaTarvo::lstPontosClick() {
    QTreeWidgetItem* it = editando_;
    if (!it || it->checkState(ColNumero) != Qt::Checked) return;
    auto desmarcar = [this, it] {
        preenchendo_ = true;
        it->setCheckState(ColNumero, Qt::Unchecked);
        preenchendo_ = false;
    };
    auto alg = escolherAlgoritmo ? escolherAlgoritmo(this) : std::nullopt;
    if (!alg || (*alg != 1 && *alg != 2)) {
        desmarcar();
        return;
    }
    auto v = digitarNumero ? digitarNumero(this, *alg == 1 ? QStringLiteral("H0 inicial (cm)")
                                                           : QStringLiteral("Grau"))
                           : std::nullopt;
    if (!v) {
        desmarcar();
        return;
    }
    // The power-law check compares the unrounded value with cotaMinima_. For example, an h0 of
    // 150.4 with a lowest stage of 150 is rejected, although the stored parameter would be 150.
    long long parm = std::llround(*v);
    if (*alg == 1) {
        if (*v > cotaMinima_) {
            mostrarErro(this, QStringLiteral("Erro"),
                        QStringLiteral("H0 indicado inválido - é maior que a menor cota medida "
                                       "da estação!"));
            it->setText(ColParametro, QString());
            desmarcar();
            return;
        }
        it->setText(ColAlgoritmo, kPotencial);
    } else {
        // the fit knows degrees 1 to 8 only
        std::string erro = db::validarCurvaDefault(2, static_cast<double>(parm));
        // The rounded value is what gets checked, so 2.4 is validated and stored as degree 2.
        if (!erro.empty()) {
            mostrarErro(this, QStringLiteral("Erro"), qs(erro));
            it->setText(ColParametro, QString());
            desmarcar();
            return;
        }
        // The text starts with "Polinomial", which ajustarMarcados recognises by its "Poli"
        // prefix.
        it->setText(ColAlgoritmo, kPolinomial + QStringLiteral(", grau ") + QString::number(parm));
    }
    it->setText(ColParametro, QString::number(parm));
}

int TfrmPontosCurvaTarvo::Button1Click() {
    int feitos = 0;
    // The destructor accepts the dialog on every way out: no ticked row, a normal end, or an
    // exception from fitting. An exception leaves without a count.
    struct Fechar {
        TfrmPontosCurvaTarvo* d;
        ~Fechar() { d->accept(); }
    } fechar{this};
    bool algum = false;
    for (int i = 0; i < lstPontos->topLevelItemCount(); ++i)
        algum = algum || lstPontos->topLevelItem(i)->checkState(ColNumero) == Qt::Checked;
    if (!algum) {
        mostrarErro(this, QStringLiteral("Erro"),
                    QStringLiteral("Deve selecionar ao menos um trecho para traçar curva"));
        return 0;
    }
    ajustarMarcados(feitos);
    return feitos;
}

// Handles each ticked row in order. It recovers the algorithm from the label prefix ("Pote" gives
// 1, "Poli" gives 2) and the parameter from its text, and throws, naming the 1-based set, when
// either is missing. The set is fitted as segment k, whose points and curve are drawn; its legend
// is drawn only when the segment has at least two points.
void TfrmPontosCurvaTarvo::ajustarMarcados(int& feitos) {
    if (!tela_) return;
    auto& a = tela_->analise();
    auto& m = tela_->grafico->model();
    m.removeMarker(); // back on top of the new curves at the end
    // Runs on success and also before rethrowing. For example, with the second of three ticked
    // rows lacking a parameter, the first set stays fitted and drawn, and the screen still moves
    // to the first measurement and refreshes its commands and deviations.
    auto terminar = [this, &a] {
        if (!a.Medidas.empty()) tela_->irParaMedida(0);
        else tela_->grafico->replot();
        tela_->atualizarComandos();
        tela_->AtualizaDesvios();
    };
    try {
        for (int i = 0; i < lstPontos->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = lstPontos->topLevelItem(i);
            if (it->checkState(ColNumero) != Qt::Checked) continue;
            const QString alg = it->text(ColAlgoritmo);
            int algoritmo = alg.startsWith("Pote") ? 1 : alg.startsWith("Poli") ? 2 : 0;
            auto parm = parseInteger(ss(it->text(ColParametro)));
            if (algoritmo == 0 || !parm)
                throw Error("Conjunto " + std::to_string(i + 1) +
                                ": algoritmo e parâmetro não definidos.",
                            "Erro");
            // Row i matches grupos_[i] because the rows were created in the same order and none
            // are added or removed afterwards.
            const auto& g = grupos_[static_cast<size_t>(i)];
            int k = views::ajustarGrupo(a, g, algoritmo, static_cast<int>(*parm));
            tela_->TracarPontosTrecho(k);
            tela_->TracarCurvaTrecho(k);
            // the summary names the set rather than "all measurements"
            if (tela_->ganchos.MontaDadosCurva)
                tela_->ganchos.MontaDadosCurva(k, {views::descricaoGrupo(g, separador())});
            if (a.Trecho(k).NumPontos() >= 2) tela_->GeraLegenda(k);
            ++feitos;
        }
    } catch (...) {
        terminar();
        throw;
    }
    terminar();
}

void gerarCurvasDosGrupos(TTelaMedicao* tela, const std::vector<views::GrupoPontos>& grupos,
                          double cotaMinima, QWidget* parent) {
    TfrmPontosCurvaTarvo dlg(tela, grupos, cotaMinima, parent);
    dlg.FormShow();
    dlg.exec();
}

} // namespace tarvo::ui
