/*
 * Shows modal message boxes over a parent and turns exceptions into them. mostrarExcecao first
 * removes one level of override cursor so the box is not shown under a wait cursor, then chooses
 * the caption and text by the exception's type.
 */
#include "ui/shell/Messages.h"

#include <QApplication>
#include <QMessageBox>

#include "common/error.h"
#include "db/sqlite.h"

namespace tarvo::ui {

CursorEspera::CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CursorEspera::~CursorEspera() { QApplication::restoreOverrideCursor(); }

void mostrarMensagem(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void mostrarErro(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool confirmar(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default button, so pressing Enter does not confirm.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void mostrarExcecao(QWidget* parent, const std::exception& e) {
    QApplication::restoreOverrideCursor();
    // A tarvo::Error supplies its own caption; a SqlError gets a database message; any other
    // exception shows its what() text.
    if (auto te = dynamic_cast<const tarvo::Error*>(&e))
        mostrarErro(parent, QString::fromStdString(te->caption()), QString::fromUtf8(te->what()));
    else if (auto se = dynamic_cast<const tarvo::db::SqlError*>(&e))
        mostrarErro(parent, QStringLiteral("Erro"),
                    QString::fromStdString(tarvo::db::MensagemErroSql(*se, "Erro no banco de dados", false)));
    else
        mostrarErro(parent, QStringLiteral("Erro"), QString::fromUtf8(e.what()));
}

} // namespace tarvo::ui
