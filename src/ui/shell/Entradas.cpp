/*
 * Builds the shared Ok and Cancela button rows and three small modal inputs. Each static pedir
 * creates its dialog on the stack, sets the starting value, runs exec and then reads confirmado.
 * Only an accepted input sets confirmado, so closing the window or pressing Cancela yields
 * std::nullopt. The Ok buttons of the date and number dialogs validate through comando: bad text
 * shows an error and keeps the dialog open.
 */
#include "ui/shell/Entradas.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

// The row layout is created without a parent and becomes owned by lay through addLayout; the
// buttons are parented to dono.
std::pair<QPushButton*, QPushButton*> botoesOkCancela(QWidget* dono, QBoxLayout* lay,
                                                      const QString& ok, const QString& cancela,
                                                      bool okPadrao) {
    auto botoes = new QHBoxLayout;
    auto bo_Ok = new QPushButton(ok, dono);
    bo_Ok->setObjectName("bo_Ok");
    // With okPadrao false, neither button is the default, so Enter presses neither.
    if (okPadrao) bo_Ok->setDefault(true);
    auto bo_Cancela = new QPushButton(cancela, dono);
    bo_Cancela->setObjectName("bo_Cancela");
    botoes->addStretch();
    botoes->addWidget(bo_Ok);
    botoes->addWidget(bo_Cancela);
    lay->addLayout(botoes);
    return {bo_Ok, bo_Cancela};
}

QPushButton* botaoOk(QWidget* dono, QBoxLayout* lay, const QString& ok) {
    auto botoes = new QHBoxLayout;
    auto bo_Ok = new QPushButton(ok, dono);
    bo_Ok->setObjectName("bo_Ok");
    bo_Ok->setDefault(true);
    botoes->addStretch();
    botoes->addWidget(bo_Ok);
    lay->addLayout(botoes);
    return bo_Ok;
}

// ---------------------------------------------------------------- date

TfrmDigitarData::TfrmDigitarData(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDigitarData");
    setWindowTitle(QStringLiteral("Data"));
    auto lay = new QFormLayout(this);
    edtData = new QLineEdit(this);
    edtData->setObjectName("edtData");
    // In a Qt mask, '0' allows a digit but does not require one, so a partly typed date still
    // reaches bo_OkClick, and parseUiDate decides whether it is valid.
    edtData->setInputMask("00/00/0000;_");
    lay->addRow(QStringLiteral("Data (dd/mm/aaaa)"), edtData);
    auto bb = new QDialogButtonBox(this);
    auto ok = bb->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("bo_Ok");
    ok->setDefault(true);
    bb->addButton(QStringLiteral("&Cancela"), QDialogButtonBox::RejectRole);
    // Ok is connected to bo_OkClick, not to the button box's accepted signal, so the dialog closes
    // only through the accept() inside bo_OkClick after the date parses.
    connect(ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addRow(bb);
}

void TfrmDigitarData::bo_OkClick() {
    auto d = parseUiDate(edtData->text());
    // On bad text, data and confirmado stay unchanged and the dialog stays open for another try.
    if (!d) {
        mostrarErro(this, QStringLiteral("Erro"),
                    QStringLiteral("Data inválida: \"%1\". Use o formato dd/mm/aaaa.")
                        .arg(edtData->text()));
        return;
    }
    data = d;
    confirmado = true;
    accept();
}

std::optional<Date> TfrmDigitarData::pedir(QWidget* parent, const QString& caption,
                                           const std::optional<Date>& inicial) {
    TfrmDigitarData dlg(parent);
    dlg.setWindowTitle(caption);
    dlg.edtData->setText(fmtDate(inicial));
    dlg.exec();
    // The result comes from confirmado, not from exec's return value.
    if (!dlg.confirmado) return std::nullopt;
    return dlg.data;
}

// ---------------------------------------------------------------- number

TfrmDigitarNumero::TfrmDigitarNumero(QWidget* parent) : QDialog(parent) {
    // No title is set here; preparar sets it from the caller's caption.
    setObjectName("frmDigitarNumero");
    auto lay = new QVBoxLayout(this);
    edtNumero = new QLineEdit(this);
    edtNumero->setObjectName("edtNumero");
    edtNumero->setAlignment(Qt::AlignRight);
    lay->addWidget(edtNumero);
    auto ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName("bo_Ok");
    ok->setDefault(true);
    lay->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
}

// preparar resets confirmado, so a dialog that is reused never reports an earlier confirmation;
// valor keeps the full v until Ok replaces it.
void TfrmDigitarNumero::preparar(const QString& caption, int dec, double v) {
    setWindowTitle(caption);
    decimais = dec;
    valor = v;
    confirmado = false;
    edtNumero->setText(fmtNumber(v, dec));
    // The whole text is selected, so typing replaces the starting value.
    edtNumero->selectAll();
}

void TfrmDigitarNumero::bo_OkClick() {
    // Under a comma separator, a typed point is refused, and mensagemNumeroInvalido then gives the
    // separator message instead of the generic one.
    auto v = parseUiNumber(edtNumero->text());
    if (!v) {
        mostrarErro(this, QStringLiteral("Erro"),
                    mensagemNumeroInvalido(
                        edtNumero->text(),
                        QStringLiteral("\"%1\" não é um número válido.").arg(edtNumero->text())));
        return;
    }
    // valor keeps the parsed value as typed; it is not rounded to decimais.
    valor = *v;
    confirmado = true;
    accept();
}

std::optional<double> TfrmDigitarNumero::pedir(QWidget* parent, const QString& caption,
                                               int decimais, double valor) {
    TfrmDigitarNumero dlg(parent);
    dlg.preparar(caption, decimais, valor);
    dlg.exec();
    if (!dlg.confirmado) return std::nullopt;
    return dlg.valor;
}

// ---------------------------------------------------------------- line width

TfrmSelecionarEspessura::TfrmSelecionarEspessura(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSelecionarEspessura");
    setWindowTitle(QStringLiteral("Espessura da linha"));
    auto lay = new QVBoxLayout(this);
    cbEspessura = new QComboBox(this);
    cbEspessura->setObjectName("cbEspessura");
    // Items 1 to 10 carry their width as data, so the index is always the width minus 1.
    for (int i = 1; i <= 10; ++i) cbEspessura->addItem(QString::number(i), i);
    lay->addWidget(cbEspessura);
    auto bb = new QDialogButtonBox(this);
    auto ok = bb->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    bb->addButton(QStringLiteral("&Cancela"), QDialogButtonBox::RejectRole);
    // A list of fixed widths needs no validation, so the accepted signal closes the dialog
    // directly.
    connect(bb, &QDialogButtonBox::accepted, this, [this] {
        confirmado = true;
        accept();
    });
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<int> TfrmSelecionarEspessura::pedir(QWidget* parent, int atual) {
    TfrmSelecionarEspessura dlg(parent);
    // Out-of-range widths are clamped: 0 or less selects 1 (index 0), 15 selects 10 (index 9), and
    // 4 selects index 3.
    dlg.cbEspessura->setCurrentIndex(std::clamp(atual, 1, 10) - 1);
    dlg.exec();
    if (!dlg.confirmado) return std::nullopt;
    return dlg.cbEspessura->currentData().toInt();
}

} // namespace tarvo::ui
