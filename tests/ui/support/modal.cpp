/*
 * Answers modal windows in window tests by polling from 20 ms timers. quandoModal hands the first
 * active modal widget to a handler. responderMensagem and escolherArquivo build handlers on
 * quandoModal or quandoDialogo. guardaModais closes whatever modal is still open after a delay,
 * and esperar spins the event loop until a condition holds. A poller must be armed before the code
 * that opens the modal runs, because the modal's own event loop is what lets the timer fire.
 */
#include "modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace tarvo::test {

void quandoModal(std::function<void(QWidget*)> handler, int timeoutMs) {
    // The timer has no parent and removes itself with deleteLater, either once it hands a widget
    // over or once it gives up. The shared clock lives as long as the lambda copies do.
    auto timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, handler, timeoutMs] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // The timer stops before the handler runs, so the handler runs once even if it spins
            // the event loop itself.
            timer->stop();
            timer->deleteLater();
            handler(w);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void responderMensagem(Mensagem* registro, int button) {
    quandoModal([registro, button](QWidget* w) {
        auto box = qobject_cast<QMessageBox*>(w);
        // Any other dialog is rejected so the run does not hang on it; a modal that is not a
        // dialog is left open.
        if (!box) {
            if (auto d = qobject_cast<QDialog*>(w)) d->reject();
            return;
        }
        if (registro) {
            registro->caption = box->windowTitle();
            registro->text = box->text();
            registro->vista = true;
        }
        // button is cast to a StandardButton; when the box has no such button, the box is rejected
        // instead.
        if (auto b = box->button(static_cast<QMessageBox::StandardButton>(button)))
            b->click();
        else
            box->reject();
    });
}

void guardaModais(int ms) {
    QTimer::singleShot(ms, [] {
        // It loops because closing one modal can uncover another beneath it. processEvents lets
        // each exec return before activeModalWidget is asked again.
        while (QWidget* w = QApplication::activeModalWidget()) {
            if (auto d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
            QApplication::processEvents();
        }
    });
}

bool esperar(const std::function<bool()>& cond, int ms) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms) return false;
        // Each turn processes events for at most 20 ms, so cond is checked again about every 20 ms
        // until ms has passed.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void preencherArquivo(QFileDialog* d, const QString& arquivo) {
    d->selectFile(arquivo);
    // When no child has that object name, only selectFile takes effect.
    if (auto nome = d->findChild<QLineEdit*>("fileNameEdit")) nome->setText(arquivo);
    static_cast<QDialog*>(d)->accept(); // the file dialog's own accept
}

void escolherArquivo(const std::filesystem::path& arquivo, int timeoutMs) {
    QString nome = QString::fromStdString(arquivo.string());
    quandoDialogo<QFileDialog>([nome](QFileDialog* d) { preencherArquivo(d, nome); }, timeoutMs);
}

} // namespace tarvo::test
