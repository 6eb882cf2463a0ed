/*
 * Builds the rating-table page: a form of choices above an 11-column grid with one row per stage
 * and columns +0 to +9 cm. Atualizar reads the fields into curves::OpcoesTabela, has
 * curves::CalcularTabela make the table, fills the grid from curves::GradeTabela, writes a summary
 * into lblEscolhas and keeps the result in tabela_. showEvent reruns Atualizar each time the page
 * appears and puts any refusal in the label. Limpar drops tabela_ and empties the grid.
 * SalvarTabela and GravarTabela write only what tabela_ holds, and btnSalvar is enabled only at
 * the end of a successful Atualizar.
 */
#include "ui/curves/TPaginaTabela.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/numtext.h"
#include "reports/tabelas.h"
#include "ui/curves/ExportarPlanilhas.h"
#include "ui/entry/EntradaComum.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

namespace {

// A stage in the user's form, without thousands separators.
QString numero(double v) { return uiLocale().toString(v, 'g', 10); }

// A number typed in the user's form (under a comma a point is refused, as in
// every typed number); `campo` names the field.
double lerNumero(const QString& texto, const QString& campo) {
    // parseUiNumber gives an empty optional when the text is refused; the error text then comes
    // from mensagemNumeroInvalido, given the trimmed text and a fallback that names the field.
    if (auto v = parseUiNumber(texto)) return *v;
    throw Error(mensagemNumeroInvalido(texto.trimmed(), "Valor inválido em \"" + campo + "\": " +
                                                            texto.trimmed())
                    .toStdString());
}

// A blank or whitespace-only field means "use the default" and gives nullopt; any other text must
// parse or lerNumero throws.
std::optional<double> lerOpcional(QLineEdit* e, const QString& campo) {
    if (e->text().trimmed().isEmpty()) return std::nullopt;
    return lerNumero(e->text(), campo);
}

} // namespace

// Only widgets are built here; no table is computed until the page is shown or Atualizar is
// pressed. analise_ is a reference, so the Analise must outlive the page.
TPaginaTabela::TPaginaTabela(fitting::Analise& analise, QWidget* parent)
    : QWidget(parent), analise_(analise) {
    setObjectName("tabTabela");
    auto lay = new QVBoxLayout(this);

    auto grp = new QGroupBox(QStringLiteral("Tabela de cotas e vazões"), this);
    auto g = new QGridLayout(grp);
    // Every free-text field is a child of the group box, with a placeholder naming what an empty
    // field stands for.
    auto campo = [&](const char* nome, const QString& dica) {
        auto e = new QLineEdit(grp);
        e->setObjectName(nome);
        e->setPlaceholderText(dica);
        return e;
    };
    edtTrechos = campo("edtTrechos", QStringLiteral("todos"));
    edtTrechos->setToolTip(QStringLiteral("Trechos que formam a curva, de baixo para cima (ex.: 1, 2)"));
    edtLimites = campo("edtLimites", QStringLiteral("automáticos"));
    edtLimites->setToolTip(QStringLiteral(
        "Cota (cm) entre trechos consecutivos, separadas por ponto e vírgula; vazio: onde as curvas "
        "se cruzam na sobreposição, senão o meio dela"));
    // The step runs from 1 to 1000 cm and starts at 1.
    spnPasso = new QSpinBox(grp);
    spnPasso->setObjectName("spnPasso");
    spnPasso->setRange(1, 1000);
    spnPasso->setValue(1);
    spnPasso->setSuffix(QStringLiteral(" cm"));
    edtDe = campo("edtDe", QStringLiteral("menor cota"));
    edtAte = campo("edtAte", QStringLiteral("maior cota"));
    cmbExtrapolacao = new QComboBox(grp);
    cmbExtrapolacao->setObjectName("cmbExtrapolacao");
    // The index order is relied on: Atualizar and the enabling lambda below treat 0 as no
    // extrapolation and 3 as Manning, and the index is passed to ExtrapolacaoParaTabela.
    cmbExtrapolacao->addItems({QStringLiteral("Nenhuma"), QStringLiteral("Logarítmica"),
                               QStringLiteral("Stevens"), QStringLiteral("Manning")});
    edtAlvo = campo("edtAlvo", QStringLiteral("cm"));
    edtK = campo("edtK", QStringLiteral("Manning"));

    g->addWidget(new QLabel(QStringLiteral("Trechos"), grp), 0, 0);
    g->addWidget(edtTrechos, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Limites (cm)"), grp), 0, 2);
    g->addWidget(edtLimites, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Passo"), grp), 0, 4);
    g->addWidget(spnPasso, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("De (cm)"), grp), 1, 0);
    g->addWidget(edtDe, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Até (cm)"), grp), 1, 2);
    g->addWidget(edtAte, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Extrapolação"), grp), 2, 0);
    g->addWidget(cmbExtrapolacao, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Cota alvo (cm)"), grp), 2, 2);
    g->addWidget(edtAlvo, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("K"), grp), 2, 4);
    g->addWidget(edtK, 2, 5);

    auto botoes = new QHBoxLayout;
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), grp);
    btnAtualizar->setObjectName("btnAtualizar");
    btnAtualizar->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnSalvar = new QPushButton(QStringLiteral("Salvar tabela"), grp);
    btnSalvar->setObjectName("btnSalvar");
    btnSalvar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    botoes->addWidget(btnAtualizar);
    botoes->addWidget(btnSalvar);
    botoes->addStretch();
    // The button row spans all six columns of row 3.
    g->addLayout(botoes, 3, 0, 1, 6);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    lay->addWidget(grp);

    lblEscolhas = new QLabel(this);
    lblEscolhas->setObjectName("lblEscolhas");
    lblEscolhas->setWordWrap(true);
    lay->addWidget(lblEscolhas);

    // 11 columns: the stage, then ten centimetre offsets titled "+0" to "+9".
    grdTabela = new QTableWidget(0, 11, this);
    grdTabela->setObjectName("grdTabela");
    QStringList titulos{QStringLiteral("Cota (cm)")};
    for (int c = 0; c < 10; ++c) titulos << QStringLiteral("+%1").arg(c);
    grdTabela->setHorizontalHeaderLabels(titulos);
    grdTabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTabela->verticalHeader()->hide();
    grdTabela->verticalHeader()->setDefaultSectionSize(18);
    grdTabela->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lay->addWidget(grdTabela, 1);

    connect(btnAtualizar, &QPushButton::clicked, this, [this] { comando(this, [this] { Atualizar(); }); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { comando(this, [this] { SalvarTabela(); }); });
    // The target stage is needed by every method but the first, K only by Manning (index 3).
    connect(cmbExtrapolacao, &QComboBox::currentIndexChanged, this, [this](int i) {
        edtAlvo->setEnabled(i > 0);
        edtK->setEnabled(i == 3);
    });
    // The combo is already at index 0 before the connect, so no signal sets these first states;
    // they are set by hand to match "Nenhuma".
    edtAlvo->setEnabled(false);
    edtK->setEnabled(false);
    btnSalvar->setEnabled(false);
}

void TPaginaTabela::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Made again each time the page comes up, so it follows the curve set; a
    // refused choice keeps the message on the page instead of a box.
    try {
        Atualizar();
    } catch (const std::exception& x) {
        // The old table and the Save button are dropped first, so a refused choice leaves nothing
        // from earlier choices on the page.
        Limpar();
        lblEscolhas->setText(QString::fromUtf8(x.what()));
    }
}

void TPaginaTabela::Limpar() {
    tabela_.reset();
    grdTabela->setRowCount(0);
    lblEscolhas->clear();
    btnSalvar->setEnabled(false);
}

void TPaginaTabela::Atualizar() {
    // With no fitted segment the page is emptied and a message is shown instead of throwing.
    if (analise_.Trechos.empty()) {
        Limpar();
        lblEscolhas->setText(QStringLiteral("Nenhum trecho ajustado."));
        return;
    }
    curves::OpcoesTabela o;
    // Segment numbers may be separated by commas, semicolons or spaces: "1, 2" gives [1, 2]; an
    // empty field leaves o.Trechos empty; "1a" throws.
    for (const QString& p : edtTrechos->text().split(QRegularExpression("[,;\\s]+"), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok) throw Error(("Número de trecho inválido em \"Trechos\": " + p).toStdString());
        o.Trechos.push_back(n);
    }
    // Limits are split only on semicolons and spaces because a comma can be the decimal separator:
    // in a comma locale "135,5; 275" gives 135.5 and 275.
    for (const QString& p : edtLimites->text().split(QRegularExpression("[;\\s]+"), Qt::SkipEmptyParts))
        o.Limites.push_back(lerNumero(p, QStringLiteral("Limites")));
    o.Passo = spnPasso->value();
    o.De = lerOpcional(edtDe, QStringLiteral("De"));
    o.Ate = lerOpcional(edtAte, QStringLiteral("Até"));
    // The target stage is required for any method; k stays 0 unless the method is Manning.
    if (const int m = cmbExtrapolacao->currentIndex(); m > 0) {
        const auto alvo = lerOpcional(edtAlvo, QStringLiteral("Cota alvo"));
        if (!alvo) throw Error("Informe a cota alvo da extrapolação (cm).");
        double k = 0;
        if (m == 3) {
            const auto kk = lerOpcional(edtK, QStringLiteral("K"));
            if (!kk) throw Error("Informe o K de Manning.");
            k = *kk;
        }
        // The extrapolation is built on the last segment in the order OrdemTrechos returns for the
        // chosen numbers.
        const auto ordem = curves::OrdemTrechos(analise_.Trechos, o.Trechos);
        o.Extrapolacao = curves::ExtrapolacaoParaTabela(analise_, ordem.back(), m, *alvo, k);
    }
    // A throw anywhere up to here leaves the grid, label and tabela_ as they were.
    auto t = curves::CalcularTabela(analise_.Trechos, o);

    const auto grade = curves::GradeTabela(t);
    const char sep = separadorDecimal();
    // Repaints are held off while every cell is replaced, then turned back on once.
    grdTabela->setUpdatesEnabled(false);
    grdTabela->setRowCount(static_cast<int>(grade.size()));
    for (int r = 0; r < grdTabela->rowCount(); ++r) {
        const auto& l = grade[static_cast<size_t>(r)];
        auto cota = new QTableWidgetItem(numero(l.Cota));
        cota->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cota->setFont([&] { QFont f = font(); f.setBold(true); return f; }());
        grdTabela->setItem(r, 0, cota);
        for (int c = 0; c < 10; ++c) {
            const auto& cel = l.Celulas[static_cast<size_t>(c)];
            QString texto;
            // Cells outside the table stay blank; cells inside it without a flow show kSemCurva in
            // dark red.
            if (cel.NaTabela)
                texto = cel.Vazao ? qs(curves::TextoVazaoGrade(*cel.Vazao, sep)) : QString::fromUtf8(curves::kSemCurva);
            auto it = new QTableWidgetItem(texto);
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (cel.NaTabela && !cel.Vazao) it->setForeground(Qt::darkRed);
            grdTabela->setItem(r, c + 1, it);
        }
    }
    grdTabela->setUpdatesEnabled(true);

    // Each segment with the stretch it covers: the limits, and any gap, read off.
    QStringList trechos;
    // The label reads, for example, "Trechos 1 (50 a 135 cm), 2 (135 a 300 cm); de 50 a 300 cm,
    // passo 1 cm. Vazões em m³/s."
    for (const auto& f : t.Faixas)
        trechos << QStringLiteral("%1 (%2 a %3 cm)").arg(f.Trecho).arg(numero(f.Inicio), numero(f.Fim));
    QString texto = QStringLiteral("Trechos %1").arg(trechos.join(", "));
    texto += QStringLiteral("; de %1 a %2 cm, passo %3 cm")
                 .arg(numero(t.De), numero(t.Ate), QString::number(t.Passo));
    if (t.Extrapolacao)
        texto += QStringLiteral("; extrapolação %1 até %2 cm")
                     .arg(qs(curves::DescricaoExtrapolacao(*t.Extrapolacao)).toLower(), numero(t.Extrapolacao->Alvo));
    texto += QStringLiteral(". Vazões em m³/s.");
    lblEscolhas->setText(texto);
    // The table is kept only after the grid and label have been filled, so tabela_ always matches
    // what is shown.
    tabela_ = std::move(t);
    btnSalvar->setEnabled(true);
}

void TPaginaTabela::SalvarTabela() {
    // Nothing to save before a successful Atualizar.
    if (!tabela_) return;
    QFileDialog dlg(this, QStringLiteral("Salvar tabela"));
    dlg.setObjectName("sdSalvarTabela");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setNameFilters({QStringLiteral("Texto CSV (*.csv)"), QStringLiteral("Excel 97 (*.xls)"),
                        QStringLiteral("Pasta de trabalho Excel (*.xlsx)")});
    // A name typed without an extension gets ".csv", so GravarTabela writes the CSV form.
    dlg.setDefaultSuffix("csv");
    // A cancelled dialog writes nothing and shows no message.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    // If writing throws, the success message below is not reached.
    GravarTabela(dlg.selectedFiles().first());
    mostrarMensagem(this, QString(), QStringLiteral("Arquivo gravado com sucesso!"));
}

void TPaginaTabela::GravarTabela(const QString& arquivo) {
    if (!tabela_) return;
    // The wait cursor object lives until the function returns, covering the whole write.
    CursorEspera espera;
    const auto caminho = caminhoArquivo(arquivo);
    // The suffix is compared case-insensitively: "t.XLSX" gets a workbook with the grid and table
    // sheets; any other suffix, or none, gets a CSV of the grid alone.
    const QString sufixo = QFileInfo(arquivo).suffix();
    if (sufixo.compare("xls", Qt::CaseInsensitive) == 0 || sufixo.compare("xlsx", Qt::CaseInsensitive) == 0)
        reports::gravarPlanilha(caminho, {reports::folhaGrade(*tabela_), reports::folhaTabela(*tabela_)});
    else
        reports::gravarTexto(caminho, reports::textoCsv(reports::folhaGrade(*tabela_)));
}

} // namespace tarvo::ui
