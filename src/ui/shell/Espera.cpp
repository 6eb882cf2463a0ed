/*
 * Two wait windows, each created on first use through instance(). A QPointer holds each one, so a
 * window that was deleted is rebuilt on the next call; neither has a parent. TfrmAguarde shows and
 * repaints at once without running the event loop. TImportaDados runs pending events, except user
 * input, whenever its bar moves, so the window updates while an import goes on without the user
 * acting on other windows.
 */
#include "ui/shell/Espera.h"

#include <QPointer>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace tarvo::ui {

namespace {
// The window's current size is used, so the fixed sizes set in the constructors apply. For
// example, an available area of 1920x1040 at (0,0) has centre (959,519); a 320x80 window moves to
// (799,479).
void centreOnScreen(QWidget* w) {
    if (auto s = QGuiApplication::primaryScreen()) {
        QRect r = s->availableGeometry();
        w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}
} // namespace

TfrmAguarde* TfrmAguarde::instance() {
    static QPointer<TfrmAguarde> w;
    if (!w) w = new TfrmAguarde;
    return w;
}

TfrmAguarde::TfrmAguarde(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmAguarde");
    auto lay = new QVBoxLayout(this);
    auto l = new QLabel(QStringLiteral("Aguarde . . .  carregando dados"), this);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    lay->addWidget(l);
    setFixedSize(320, 80);
}

void TfrmAguarde::mostrar() {
    centreOnScreen(this);
    show();
    raise();
    // paint at once without running queued work in the middle of a command
    repaint();
}

TImportaDados* TImportaDados::instance() {
    static QPointer<TImportaDados> w;
    if (!w) w = new TImportaDados;
    return w;
}

TImportaDados::TImportaDados(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("ImportaDados");
    auto lay = new QVBoxLayout(this);
    auto l = new QLabel(QStringLiteral("Aguarde . . . importando dados"), this);
    l->setAlignment(Qt::AlignCenter);
    lay->addWidget(l);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    lay->addWidget(bar_);
    setFixedSize(360, 100);
}

void TImportaDados::iniciar(const QString& caption) {
    setWindowTitle(caption);
    bar_->setValue(0);
    centreOnScreen(this);
    show();
    // Events are processed once so the new window is painted before the import starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TImportaDados::progresso(int percent) {
    // The value is clamped: 150 shows 100. Events are processed only when the value changes, so
    // repeated calls with 37 do nothing.
    int p = std::clamp(percent, 0, 100);
    if (p != bar_->value()) {
        bar_->setValue(p);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace tarvo::ui
