/*
 * Builds a modal about dialog: a centred rich-text label with the program title, description,
 * version and licence, above a default Ok button that accepts the dialog.
 */
#include "ui/shell/TAboutBox.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvo::ui {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("Sobre"));
    auto lay = new QVBoxLayout(this);
    auto t = new QLabel(QStringLiteral("<h2 style='color:navy'>Curva Tarvo</h2>"
                                       "<p>Ajuste e extrapolação de Curva-Tarvo</p>"
                                       "<p>Versão 0.1</p>"
                                       "<p>Software livre sob a licença GPL-3.0 ou posterior.</p>"),
                        this);
    t->setAlignment(Qt::AlignCenter);
    lay->addWidget(t);
    auto ok = new QPushButton(QStringLiteral("&Ok"), this);
    // As the default button, Ok is triggered by Enter, which closes the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(ok, 0, Qt::AlignCenter);
}

} // namespace tarvo::ui
