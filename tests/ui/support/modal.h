#pragma once
// Window tests answer modal boxes from a timer: the handler runs on the next
// modal widget that appears. A guard closes stray modals so that a test fails
// instead of hanging.
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

class QFileDialog;
class QMessageBox;

namespace tarvo::test {

// Runs `handler` on the next modal widget (polling), at most `timeoutMs` from now.
void quandoModal(std::function<void(QWidget*)> handler, int timeoutMs = 5000);
// A message box's caption and text, then pressing one of its buttons.
struct Mensagem {
    QString caption;
    QString text;
    bool vista = false;
};
// Answers the next message box with `button` and records what it said.
void responderMensagem(Mensagem* registro, int button /* QMessageBox::StandardButton */);
// Closes any modal widget still open after `ms` (rejecting it).
void guardaModais(int ms = 8000);
// Spins the event loop until `cond` holds or `ms` elapse.
bool esperar(const std::function<bool()>& cond, int ms = 5000);

// Runs `handler` on the next modal dialog of class T (polling), at most
// `timeoutMs` from now.
template <class T> void quandoDialogo(std::function<void(T*)> handler, int timeoutMs = 5000) {
    auto timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, handler, timeoutMs] {
        if (auto d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            handler(d);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Types a file name into an open file dialog and accepts it (selectFile()
// alone leaves the name field untouched once it has the focus).
void preencherArquivo(QFileDialog* d, const QString& arquivo);
// Answers the next file dialog with a file.
void escolherArquivo(const std::filesystem::path& arquivo, int timeoutMs = 8000);

} // namespace tarvo::test
