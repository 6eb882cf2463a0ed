/*
 * A dialog lists the rivers by name, with commands to create a river and to rename the selected
 * one. executar builds a temporary dialog, fills it through reabrir inside comando, and returns
 * alterou. reabrir rebuilds the list from qu_rio1, keeping each IdRio in Qt::UserRole and
 * restoring the selection by that key. The name is asked through the replaceable pedirNome.
 * Creation and renaming go through entry::criarRio and entry::renomearRio, followed by a reload
 * and a reselection.
 */
#include "ui/entry/TDigitarRios.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "entry/cadastro.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

TDigitarRios::TDigitarRios(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitarRios");
    setWindowTitle(QStringLiteral("Rios"));
    auto lay = new QHBoxLayout(this);
    lstRios = new QListWidget(this);
    lstRios->setObjectName("lstRios");
    lstRios->setMinimumSize(260, 240);
    lay->addWidget(lstRios, 1);
    auto botoes = new QVBoxLayout;
    bo_Novo = new QPushButton(QStringLiteral("&Novo"), this);
    bo_Novo->setObjectName("bo_Novo");
    bo_Renomear = new QPushButton(QStringLiteral("&Renomear"), this);
    bo_Renomear->setObjectName("bo_Renomear");
    bo_Fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    bo_Fechar->setObjectName("bo_Fechar");
    botoes->addWidget(bo_Novo);
    botoes->addWidget(bo_Renomear);
    botoes->addStretch();
    botoes->addWidget(bo_Fechar);
    lay->addLayout(botoes);

    // The default asker is a QInputDialog. Cancel gives nothing, while OK returns the text as
    // typed, even when it is empty.
    pedirNome = [this](const QString& caption, const QString& inicial) -> std::optional<QString> {
        QInputDialog d(this);
        d.setObjectName("DigitarNomeRio");
        d.setWindowTitle(caption);
        d.setLabelText(QStringLiteral("Nome do rio:"));
        d.setTextValue(inicial);
        d.setOkButtonText(QStringLiteral("&Ok"));
        d.setCancelButtonText(QStringLiteral("&Cancela"));
        if (d.exec() != QDialog::Accepted) return std::nullopt;
        return d.textValue();
    };

    connect(bo_Novo, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_NovoClick(); }); });
    connect(bo_Renomear, &QPushButton::clicked, this,
            [this] { comando(this, [this] { bo_RenomearClick(); }); });
    connect(lstRios, &QListWidget::itemDoubleClicked, this,
            [this] { comando(this, [this] { bo_RenomearClick(); }); });
    // The Renomear button follows the current row, so it is disabled while nothing is selected.
    connect(lstRios, &QListWidget::currentRowChanged, this, [this] { atualizarBotoes(); });
    // Fechar only accepts the dialog; executar reports alterou, not the dialog's result.
    connect(bo_Fechar, &QPushButton::clicked, this, &QDialog::accept);
}

bool TDigitarRios::executar(QWidget* parent) {
    // A new dialog is made on each call and destroyed on return, so alterou starts false every
    // time.
    TDigitarRios d(parent);
    comando(&d, [&d] { d.reabrir(); });
    d.exec();
    return d.alterou;
}

void TDigitarRios::reabrir() {
    // The selected key is read before the list is cleared, because clearing drops the current
    // item.
    auto sel = rioSelecionado();
    lstRios->clear();
    if (app().dm.isOpen())
        for (const auto& r : app().dm.qu_rio1()) {
            auto it = new QListWidgetItem(qs(r.Nome), lstRios);
            it->setData(Qt::UserRole, r.IdRio);
        }
    // If the river selected before (say IdRio 3) is still listed, it is reselected; otherwise row
    // 0 is selected, and an empty list has no selection.
    if (!(sel && selecionar(*sel)) && lstRios->count() > 0) lstRios->setCurrentRow(0);
    atualizarBotoes();
}

std::optional<double> TDigitarRios::rioSelecionado() const {
    auto it = lstRios->currentItem();
    if (!it) return std::nullopt;
    return it->data(Qt::UserRole).toDouble();
}

bool TDigitarRios::selecionar(double idRio) {
    for (int i = 0; i < lstRios->count(); ++i)
        if (lstRios->item(i)->data(Qt::UserRole).toDouble() == idRio) {
            lstRios->setCurrentRow(i);
            return true;
        }
    return false;
}

void TDigitarRios::atualizarBotoes() {
    // Novo needs an open data module; Renomear needs a selected river.
    bo_Novo->setEnabled(app().dm.isOpen());
    bo_Renomear->setEnabled(rioSelecionado().has_value());
}

void TDigitarRios::bo_NovoClick() {
    auto nome = pedirNome(QStringLiteral("Novo rio"), QString());
    if (!nome) return;
    // a refused name shows its message (the error box of the command) and stores nothing
    double id = entry::criarRio(app().dm, ss(*nome));
    // alterou is set only after criarRio returns, and reabrir then brings the new river into the
    // list so that selecting it by id can succeed.
    alterou = true;
    reabrir();
    selecionar(id);
}

void TDigitarRios::bo_RenomearClick() {
    auto id = rioSelecionado();
    if (!id) return;
    // The rename dialog opens with the river's current name as its text.
    auto nome = pedirNome(QStringLiteral("Renomear rio"), lstRios->currentItem()->text());
    if (!nome) return;
    entry::renomearRio(app().dm, *id, ss(*nome));
    alterou = true;
    reabrir();
    selecionar(*id);
}

} // namespace tarvo::ui
