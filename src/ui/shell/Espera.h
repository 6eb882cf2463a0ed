#pragma once
// The wait window shown while a station loads, and the progress window of imports.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace tarvo::ui {

// "Aguarde . . .  carregando dados": no caption, always on top, centred.
class TfrmAguarde : public QDialog {
    Q_OBJECT
public:
    static TfrmAguarde* instance();
    explicit TfrmAguarde(QWidget* parent = nullptr);
    // Shows without waiting and paints at once.
    void mostrar();
};

// "Aguarde . . . importando dados" above a bar from 0 to 100; no border icons.
class TImportaDados : public QDialog {
    Q_OBJECT
public:
    static TImportaDados* instance();
    explicit TImportaDados(QWidget* parent = nullptr);
    void iniciar(const QString& caption); // caption, bar at 0, shown without waiting
    void progresso(int percent);
    QProgressBar* barra() const { return bar_; }

private:
    QProgressBar* bar_;
};

} // namespace tarvo::ui
