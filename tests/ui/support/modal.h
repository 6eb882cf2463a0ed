#pragma once
// Window tests answer modal boxes from a timer: the handler runs on the next
// modal widget that appears. A guard closes stray modals so that a test fails
// instead of hanging.
#include <QString>
#include <QWidget>
#include <functional>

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

} // namespace tarvo::test
