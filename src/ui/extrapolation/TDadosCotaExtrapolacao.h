#pragma once
// The dialog every extrapolation method opens first: the target stage, the
// segment of the curve set to extrapolate and the colour of the line.
#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>

#include "fitting/analise.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tarvo::ui {

class TDadosCotaExtrapolacao : public QDialog {
    Q_OBJECT
public:
    explicit TDadosCotaExtrapolacao(QWidget* parent = nullptr);

    QLineEdit* CotaExtrapolada;  // target stage, cm
    QLineEdit* edtCor;           // read-only; its background shows the colour
    QTreeWidget* lstCurvas;      // "Tr", "Tipo de curva"
    QPushButton* bu_ok;          // "    Ok"
    QPushButton* bu_cancela;     // "  Cancela"

    bool confirmado = false;
    bool corEscolhida = false;
    QColor cor = Qt::white;

    // Stage 0 with the focus, one row per segment of the curve set, white
    // colour box, both flags cleared.
    void FormShow(const fitting::Analise& a);
    // Opens the colour dialog; an accepted colour is kept and shown.
    void edtCorClick();
    void bu_okClick();
    void bu_cancelaClick();

    // What the caller reads after the dialog closed.
    std::optional<int> trechoSelecionado() const;  // segment number, from 1
    double cotaExtrapolada() const;                // cm
    uint32_t corValor() const;                     // 0x00BBGGRR

    // The colour dialog (replaceable so tests can answer it).
    std::function<QColor(QWidget*, const QColor&)> escolherCor;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace tarvo::ui
