/*
 * Builds the "Colorir pontos" dialog and turns what is typed into a colouring criterion for
 * TGraficos. Four radio buttons pick the criterion, and rbPeriodoClick enables only the pair of
 * range fields that belongs to the checked one. The colour combo lists coresPadrao, with each
 * colour value stored as item data. Painting reads the criterion through criterio, which stops at
 * the first invalid field, then passes it with corEscolhida to TGraficos::colorir. Unpainting asks
 * for confirmation and redraws the charts.
 */
#include "ui/views/TColorirPontos.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "ui/shell/AppContext.h"
#include "ui/shell/Cores.h"
#include "ui/shell/Messages.h"
#include "ui/views/TGraficos.h"

namespace tarvo::ui {

namespace {

// Reads a views::Cor as 0x00BBGGRR: the low byte is red, the next is green and the third is blue,
// so 0x000080 gives QColor(128, 0, 0).
QColor qcor(views::Cor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace

// The table is built once on first call and shared by every dialog; the constructor adds it to
// cbCor in this order, so an item's index matches its position here.
const std::array<TColorirPontos::CorPadrao, 15>& TColorirPontos::coresPadrao() {
    // 0x00BBGGRR, in the order of the platform's standard colours
    static const std::array<CorPadrao, 15> cores = {{
        {"Preto", 0x000000},
        {"Marrom", 0x000080},
        {"Verde", 0x008000},
        {"Oliva", 0x008080},
        {"Azul marinho", 0x800000},
        {"Roxo", 0x800080},
        {"Teal", 0x808000},
        {"Cinza", 0x808080},
        {"Prata", 0xC0C0C0},
        {"Vermelho", 0x0000FF},
        {"Verde-limão", 0x00FF00},
        {"Amarelo", 0x00FFFF},
        {"Azul", 0xFF0000},
        {"Magenta", 0xFF00FF},
        {"Ciano", 0xFFFF00},
    }};
    return cores;
}

TColorirPontos::TColorirPontos(TGraficos* graficos, QWidget* parent)
    : QDialog(parent), graficos_(graficos) {
    setObjectName("ColorirPontos");
    setWindowTitle(QStringLiteral("Colorir pontos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto lay = new QVBoxLayout(this);
    auto grupo = new QGroupBox(QStringLiteral("Critério"), this);
    auto g = new QGridLayout(grupo);
    auto radio = [grupo](const QString& t, const char* nome) {
        auto r = new QRadioButton(t, grupo);
        r->setObjectName(nome);
        return r;
    };
    rbPeriodo = radio(QStringLiteral("por Período"), "rbPeriodo");
    rbCota = radio(QStringLiteral("por Cotas"), "rbCota");
    rbVazao = radio(QStringLiteral("por Vazões"), "rbVazao");
    rbMedicao = radio(QStringLiteral("por Medições"), "rbMedicao");
    // The group keeps the four buttons mutually exclusive, so at most one criterion is checked at
    // a time.
    auto botoes = new QButtonGroup(this);
    for (auto r : {rbPeriodo, rbCota, rbVazao, rbMedicao}) botoes->addButton(r);

    auto linha = [grupo](const char* nome, bool data) {
        auto e = new QLineEdit(grupo);
        e->setObjectName(nome);
        if (data) {
            // Allows up to two digits each for day and month and four for the year, with fixed
            // slashes; parseUiDate later decides whether the text is a date.
            e->setInputMask("00/00/0000;_");
            e->setToolTip(QStringLiteral("dd/mm/aaaa"));
        } else {
            e->setAlignment(Qt::AlignRight);
        }
        e->setFixedWidth(90);
        return e;
    };
    edData1 = linha("edData1", true);
    edData2 = linha("edData2", true);
    edCota1 = linha("edCota1", false);
    edCota2 = linha("edCota2", false);
    edVazao1 = linha("edVazao1", false);
    edVazao2 = linha("edVazao2", false);
    auto spin = [grupo](const char* nome) {
        auto s = new QSpinBox(grupo);
        s->setObjectName(nome);
        s->setRange(INT_MIN, INT_MAX); // no limits
        s->setFixedWidth(90);
        return s;
    };
    edMedicao1 = spin("edMedicao1");
    edMedicao2 = spin("edMedicao2");

    struct {
        QRadioButton* r;
        QWidget* a;
        QWidget* b;
    } linhas[] = {{rbPeriodo, edData1, edData2},
                  {rbCota, edCota1, edCota2},
                  {rbVazao, edVazao1, edVazao2},
                  {rbMedicao, edMedicao1, edMedicao2}};
    // Each criterion gets its own grid row, laid out as radio, "de", first field, "até", second
    // field in columns 0 to 4.
    int l = 0;
    for (auto& x : linhas) {
        g->addWidget(x.r, l, 0);
        g->addWidget(new QLabel(QStringLiteral("de"), grupo), l, 1);
        g->addWidget(x.a, l, 2);
        g->addWidget(new QLabel(QStringLiteral("até"), grupo), l, 3);
        g->addWidget(x.b, l, 4);
        ++l;
    }
    lay->addWidget(grupo);

    auto lc = new QHBoxLayout;
    lc->addWidget(new QLabel(QStringLiteral("Selecionar cor"), this));
    cbCor = new QComboBox(this);
    cbCor->setObjectName("cbCor");
    // The item data holds the colour as uint; corEscolhida and escolherCor read and search it with
    // that same type.
    for (const auto& c : coresPadrao())
        cbCor->addItem(amostraDeCor(qcor(c.cor)), QString::fromUtf8(c.nome), static_cast<uint>(c.cor));
    lc->addWidget(cbCor, 1);
    lay->addLayout(lc);

    auto lb = new QHBoxLayout;
    bu_colorir = new QPushButton(QStringLiteral("&Colorir pontos"), this);
    bu_colorir->setObjectName("bu_colorir");
    // Without auto-default, pressing Enter in an edit does not click either button.
    bu_colorir->setAutoDefault(false);
    bu_descolorir = new QPushButton(QStringLiteral("&Descolorir"), this);
    bu_descolorir->setObjectName("bu_descolorir");
    bu_descolorir->setAutoDefault(false);
    lb->addStretch();
    lb->addWidget(bu_colorir);
    lb->addWidget(bu_descolorir);
    lay->addLayout(lb);
    // The dialog takes the size of its contents and cannot be resized.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // toggled fires for the button losing its check as well as for the one gaining it; reacting
    // only to on=true updates the edits once per switch.
    for (auto r : {rbPeriodo, rbCota, rbVazao, rbMedicao})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) rbPeriodoClick();
        });
    connect(bu_colorir, &QPushButton::clicked, this, [this] { comando(this, [this] { bu_colorirClick(); }); });
    connect(bu_descolorir, &QPushButton::clicked, this,
            [this] { comando(this, [this] { bu_descolorirClick(); }); });
}

views::Cor TColorirPontos::corEscolhida() const {
    int i = cbCor->currentIndex();
    // An index of -1 means nothing is selected, and black is used in that case.
    if (i < 0) return views::cores::Preto;
    return static_cast<views::Cor>(cbCor->itemData(i).toUInt());
}

void TColorirPontos::escolherCor(views::Cor cor) {
    // Only the low 24 bits are matched against the list; a colour that is not in the list leaves
    // the selection unchanged.
    int i = cbCor->findData(static_cast<uint>(cor & 0xFFFFFFu));
    if (i >= 0) cbCor->setCurrentIndex(i);
}

void TColorirPontos::FormShow() {
    // setChecked emits toggled only when rbPeriodo was not already checked, so this explicit call
    // is what sets the enabled states when the dialog reopens with Período still chosen.
    rbPeriodo->setChecked(true);
    rbPeriodoClick();
    edData1->clear();
    edData2->clear();
    // The numeric edits restart at "0", while the date edits start blank.
    for (auto e : {edCota1, edCota2, edVazao1, edVazao2}) e->setText(QStringLiteral("0"));
    edMedicao1->setValue(0);
    edMedicao2->setValue(0);
    rbPeriodo->setFocus();
}

void TColorirPontos::rbPeriodoClick() {
    edData1->setEnabled(rbPeriodo->isChecked());
    edData2->setEnabled(rbPeriodo->isChecked());
    edCota1->setEnabled(rbCota->isChecked());
    edCota2->setEnabled(rbCota->isChecked());
    edVazao1->setEnabled(rbVazao->isChecked());
    edVazao2->setEnabled(rbVazao->isChecked());
    edMedicao1->setEnabled(rbMedicao->isChecked());
    edMedicao2->setEnabled(rbMedicao->isChecked());
}

std::optional<views::CriterioCor> TColorirPontos::criterio() {
    views::CriterioCor c;
    auto data = [this](QLineEdit* e, const QString& rotulo, Date& d) {
        // an input mask leaves its blanks in the text: "  /  /    "
        QString t = e->text();
        auto v = parseUiDate(t);
        if (!v) {
            QString mostrado = t.trimmed();
            // Traced: the blank text "  /  /    " trims to "/  /", which becomes "//" without
            // spaces, so the message shows empty quotes instead of bare slashes; working on a copy
            // keeps mostrado intact for any other text.
            if (QString(mostrado).remove(' ') == "//") mostrado.clear(); // nothing typed
            mostrarErro(this, QStringLiteral("Erro"),
                        QStringLiteral("Data %1 inválida: \"%2\". Use o formato dd/mm/aaaa.")
                            .arg(rotulo, mostrado));
            e->setFocus();
            return false;
        }
        d = *v;
        return true;
    };
    auto numero = [this](QLineEdit* e, const QString& rotulo, double& x) {
        auto v = parseUiNumber(e->text());
        if (!v) {
            mostrarErro(this, QStringLiteral("Erro"),
                        mensagemNumeroInvalido(
                            e->text(),
                            QStringLiteral("Valor %1 inválido: \"%2\".").arg(rotulo, e->text())));
            e->setFocus();
            return false;
        }
        x = *v;
        return true;
    };
    if (rbPeriodo->isChecked()) {
        c.Tipo = views::TipoGrupo::Data;
        // Short-circuit: the initial field is checked first, and if it fails the final one is not
        // read, so only one message appears and focus lands on the first bad field.
        if (!data(edData1, QStringLiteral("inicial"), c.Data1) ||
            !data(edData2, QStringLiteral("final"), c.Data2))
            return std::nullopt;
    } else if (rbCota->isChecked()) {
        c.Tipo = views::TipoGrupo::Cota;
        if (!numero(edCota1, QStringLiteral("inicial de cota"), c.V1) ||
            !numero(edCota2, QStringLiteral("final de cota"), c.V2))
            return std::nullopt;
    } else if (rbVazao->isChecked()) {
        c.Tipo = views::TipoGrupo::Vazao;
        if (!numero(edVazao1, QStringLiteral("inicial de vazão"), c.V1) ||
            !numero(edVazao2, QStringLiteral("final de vazão"), c.V2))
            return std::nullopt;
    } else {
        // Spin boxes always hold an integer, so this criterion needs no parsing or error message.
        c.Tipo = views::TipoGrupo::Medicao;
        c.V1 = edMedicao1->value();
        c.V2 = edMedicao2->value();
    }
    return c;
}

bool TColorirPontos::bu_colorirClick() {
    auto c = criterio();
    if (!c) return false;
    // A missing TGraficos and a selection that paints no point both end with the same warning and
    // return false.
    if (!graficos_ || graficos_->colorir(*c, corEscolhida()) == 0) {
        mostrarMensagem(this, QStringLiteral("Atenção"),
                        QStringLiteral("Seleção não retornou nenhum ponto"));
        return false;
    }
    return true;
}

void TColorirPontos::bu_descolorirClick() {
    // Declining leaves the charts as they are; on confirmation they are redrawn through
    // redesenhar, and nothing happens when no TGraficos is set.
    if (!confirmar(this, QString(), QStringLiteral("Deseja realmente descolorir pontos??"))) return;
    if (graficos_) graficos_->redesenhar();
}

} // namespace tarvo::ui
