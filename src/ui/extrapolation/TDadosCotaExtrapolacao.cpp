/*
 * Builds and runs the modal dialog in which the user picks a target stage, one segment of the
 * fitted curve set and a line colour for an extrapolation. FormShow has to run before the dialog
 * is shown: it fills the segment list from the analysis and resets the colour and both flags. The
 * OK handler checks the segment, then the colour, then the number, and it sets confirmado and
 * accepts only when all three pass. After the dialog closes, the caller reads trechoSelecionado,
 * cotaExtrapolada and corValor. Colours travel as 0x00BBGGRR integers, which are unpacked into
 * QColor for the icons and packed back by corValor.
 */
#include "ui/extrapolation/TDadosCotaExtrapolacao.h"

#include <QColorDialog>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "extrapolation/metodos.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Colunas.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

namespace {

// A white square of 15 by 15 pixels holding a square from 2 to 13 in the colour.
QIcon iconeTrecho(uint32_t cor) {
    QPixmap p(15, 15);
    p.fill(Qt::white);
    QPainter g(&p);
    // The low byte is red, the next byte green and the third blue. For example, 0x0000FF00 gives
    // QColor(0, 255, 0).
    g.fillRect(2, 2, 12, 12, QColor(cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF));
    return QIcon(p);
}

} // namespace

TDadosCotaExtrapolacao::TDadosCotaExtrapolacao(QWidget* parent) : QDialog(parent) {
    setObjectName("DadosCotaExtrapolacao");
    setWindowTitle(QStringLiteral("Cota a ser extrapolada"));
    auto lay = new QVBoxLayout(this);
    auto grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Cota a ser extrapolada"), this), 0, 0);
    CotaExtrapolada = new QLineEdit(this);
    CotaExtrapolada->setObjectName("CotaExtrapolada");
    CotaExtrapolada->setAlignment(Qt::AlignRight);
    // Typing is held to ±1e9 with at most two decimals, in the UI locale's notation. A validator
    // still lets intermediate text such as "" or "-" stay in the field, so OK parses the text
    // again.
    auto val = new QDoubleValidator(-1e9, 1e9, 2, CotaExtrapolada);
    val->setLocale(uiLocale());
    CotaExtrapolada->setValidator(val);
    grade->addWidget(CotaExtrapolada, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Cor da extrapolação"), this), 1, 0);
    edtCor = new QLineEdit(this);
    edtCor->setObjectName("edtCor");
    edtCor->setReadOnly(true);
    edtCor->setCursor(Qt::PointingHandCursor);
    edtCor->setToolTip(QStringLiteral("Clique para escolher a cor"));
    // A click on this read-only field reaches edtCorClick through eventFilter, because the field
    // has no clicked signal of its own.
    edtCor->installEventFilter(this);
    grade->addWidget(edtCor, 1, 1);
    lay->addLayout(grade);

    lay->addWidget(new QLabel(QStringLiteral("Curva a extrapolar:"), this));
    lstCurvas = new QTreeWidget(this);
    lstCurvas->setObjectName("lstCurvas");
    lstCurvas->setColumnCount(2);
    lstCurvas->setHeaderLabels({QStringLiteral("Tr"), QStringLiteral("Tipo de curva")});
    lstCurvas->setRootIsDecorated(false);
    lstCurvas->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstCurvas->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCurvas->setColumnWidth(0, 50);
    lstCurvas->setColumnWidth(1, 105);
    lstCurvas->setIconSize(QSize(15, 15));
    lay->addWidget(lstCurvas);

    auto botoes = new QHBoxLayout;
    bu_ok = new QPushButton(QStringLiteral("    Ok"), this);
    bu_ok->setObjectName("bu_ok");
    bu_ok->setDefault(true);
    bu_cancela = new QPushButton(QStringLiteral("  Cancela"), this);
    bu_cancela->setObjectName("bu_cancela");
    botoes->addStretch();
    botoes->addWidget(bu_ok);
    botoes->addWidget(bu_cancela);
    lay->addLayout(botoes);
    setFixedSize(300, 300);

    // This is the default chooser. QColorDialog::getColor returns an invalid colour when
    // cancelled, and edtCorClick treats that as no change.
    escolherCor = [](QWidget* pai, const QColor& inicial) {
        return QColorDialog::getColor(inicial, pai, QStringLiteral("Cor da extrapolação"));
    };
    connect(bu_ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bu_okClick(); }); });
    connect(bu_cancela, &QPushButton::clicked, this, [this] { bu_cancelaClick(); });
}

bool TDadosCotaExtrapolacao::eventFilter(QObject* o, QEvent* e) {
    // Only a mouse release on edtCor is consumed, and returning true stops it there. Every other
    // object and event goes on to the base filter.
    if (o == edtCor && e->type() == QEvent::MouseButtonRelease) {
        edtCorClick();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TDadosCotaExtrapolacao::FormShow(const fitting::Analise& a) {
    CotaExtrapolada->setText(QStringLiteral("0"));
    CotaExtrapolada->setFocus();
    CotaExtrapolada->selectAll();
    lstCurvas->clear();
    // Segments are numbered from 1 to NumTrechos. The number written in column 0 is what
    // trechoSelecionado reads back with toInt, so that text must stay a plain integer.
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        const auto& t = a.Trecho(k);
        auto it = new QTreeWidgetItem(lstCurvas);
        it->setIcon(0, iconeTrecho(t.Cor));
        it->setText(0, QString::number(k));
        it->setText(1, t.Algoritmo == fitting::AlgPotencial
                           ? QStringLiteral("Potencial")
                           : QStringLiteral("Polinomial, grau %1").arg(t.Grau));
    }
    ajustarColunas(lstCurvas);
    // The colour goes back to white with corEscolhida cleared, so a dialog shown again refuses OK
    // until a colour is chosen anew.
    cor = Qt::white;
    edtCor->setStyleSheet(QStringLiteral("background-color: white"));
    confirmado = false;
    corEscolhida = false;
}

void TDadosCotaExtrapolacao::edtCorClick() {
    // The chooser opens on the colour already chosen, or on white before any choice. A cancelled
    // chooser leaves the colour, the flag and the box unchanged.
    QColor c = escolherCor(this, corEscolhida ? cor : QColor(Qt::white));
    if (!c.isValid()) return;
    corEscolhida = true;
    cor = c;
    edtCor->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

void TDadosCotaExtrapolacao::bu_okClick() {
    namespace m = extrapolation::msg;
    // The first failing check shows its message and returns with the dialog still open and
    // confirmado still false.
    if (!trechoSelecionado()) {
        mostrarMensagem(this, qs(m::kCaptionAtencao), QString::fromUtf8(m::kSemTrecho));
        return;
    }
    if (!corEscolhida) {
        mostrarMensagem(this, qs(m::kCaptionAtencao), QString::fromUtf8(m::kSemCor));
        return;
    }
    if (!parseUiNumber(CotaExtrapolada->text())) {
        mostrarMensagem(this, qs(m::kCaptionAtencao),
                        mensagemNumeroInvalido(
                            CotaExtrapolada->text(),
                            QStringLiteral("A cota a ser extrapolada deve ser um número (cm).")));
        CotaExtrapolada->setFocus();
        return;
    }
    confirmado = true;
    accept();
}

void TDadosCotaExtrapolacao::bu_cancelaClick() {
    confirmado = false;
    reject();
}

std::optional<int> TDadosCotaExtrapolacao::trechoSelecionado() const {
    auto sel = lstCurvas->selectedItems();
    if (sel.isEmpty()) return std::nullopt;
    // With SingleSelection there is at most one selected row. Its column-0 text is the segment
    // number, counted from 1.
    return sel.front()->text(0).toInt();
}

double TDadosCotaExtrapolacao::cotaExtrapolada() const {
    // This returns 0 when the text does not parse. After an accepted OK the text always parsed,
    // because bu_okClick checked it.
    return parseUiNumber(CotaExtrapolada->text()).value_or(0);
}

uint32_t TDadosCotaExtrapolacao::corValor() const {
    // This is the inverse of the unpacking in iconeTrecho. For example, QColor(255, 128, 0) gives
    // 0x000080FF.
    return static_cast<uint32_t>(cor.red()) | (static_cast<uint32_t>(cor.green()) << 8) |
           (static_cast<uint32_t>(cor.blue()) << 16);
}

} // namespace tarvo::ui
