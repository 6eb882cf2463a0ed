/*
 * Loads the Markdown help built into the program and shows it in one non-modal window, which F1
 * opens from any window that installs it.
 */
#include "ui/shell/Ajuda.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/shell/Entradas.h"

// the resource lives in the static library of the windows
static void iniciarRecursoAjuda() { Q_INIT_RESOURCE(ajuda); }

namespace tarvo::ui {

QString textoAjuda() {
    // The resource sits in a static library, so it is registered before the first read. A missing
    // resource yields a short Markdown notice instead of the text.
    iniciarRecursoAjuda();
    QFile f(QStringLiteral(":/ajuda/ajuda.md"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("# Ajuda\n\nO texto da ajuda não foi encontrado.");
    return QString::fromUtf8(f.readAll());
}

TAjuda::TAjuda(QWidget* parent) : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint) {
    setObjectName("Ajuda");
    setWindowTitle(QStringLiteral("Ajuda"));
    auto lay = new QVBoxLayout(this);
    txtAjuda = new QTextBrowser(this);
    txtAjuda->setObjectName("txtAjuda");
    // Links are not handed to an external browser.
    txtAjuda->setOpenExternalLinks(false);
    txtAjuda->setMarkdown(textoAjuda());
    lay->addWidget(txtAjuda);
    auto ok = botaoOk(this, lay, QStringLiteral("&Fechar"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 560);
}

// One window kept in a guarded pointer. WA_DeleteOnClose deletes it on close, the pointer becomes
// null, and the next call builds it again under the caller's top-level window.
TAjuda* TAjuda::mostrar(QWidget* parent) {
    static QPointer<TAjuda> unica;
    if (!unica) {
        unica = new TAjuda(parent ? parent->window() : nullptr);
        unica->setAttribute(Qt::WA_DeleteOnClose);
    }
    unica->show();
    unica->raise();
    unica->activateWindow();
    return unica;
}

void instalarAjuda(QWidget* janela) {
    auto s = new QShortcut(QKeySequence(Qt::Key_F1), janela);
    // F1 works only while focus is inside janela or one of its children.
    s->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(s, &QShortcut::activated, janela, [janela] { TAjuda::mostrar(janela); });
}

} // namespace tarvo::ui
