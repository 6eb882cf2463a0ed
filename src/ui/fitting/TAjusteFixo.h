#pragma once
// Manual fitting windows of the analysis screen:
//   TAjusteFixo              "Fixando h0": the h0 of each power-law segment;
//   TAjusteFixoGeral         "Fixando os três parâmetros": trial curves with
//                            k, m and h0 typed, the latest ten listed;
//   TDigitarParametrosCurva  the input of k, m, h0 and a colour.
// The values are checked and applied by the engine (fitting/manual.h).
#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "fitting/analise.h"
#include "fitting/manual.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvo::ui {

class TTelaMedicao;

// The colour chooser of these windows (replaceable so tests can answer it).
using EscolhaCor = std::function<QColor(QWidget*, const QColor&)>;
EscolhaCor escolhaCorPadrao();

class TAjusteFixo : public QDialog {
    Q_OBJECT
public:
    explicit TAjusteFixo(fitting::Analise& a, QWidget* parent = nullptr);

    QTreeWidget* lstParametros;  // "Trecho", "Tipo de curva", "h0"
    QPushButton* bo_Ok;          // " &Ok"
    QPushButton* bo_Cancela;     // "&Cancela"
    bool confirmado = false;

    // One row per segment: swatch, number, "Potencial" and h0 (m, two
    // decimals) or "Polinomial" and "n/a".
    void FormShow();
    // Double click on a row: a power-law row asks its h0 with the number input
    // and refuses one not below the segment's lowest stage; a polynomial row
    // is refused.
    void lstParametrosDblClick(QTreeWidgetItem* item);
    void bo_OkClick();

    // The h0 of every row, in segment order (nothing for polynomial rows).
    std::vector<std::optional<double>> valores() const;

    // The number input of a row's h0 (caption "h0 (m)", 2 decimals).
    std::function<std::optional<double>(QWidget*, double)> pedirH0;

private:
    fitting::Analise& a_;
};

class TDigitarParametrosCurva : public QDialog {
    Q_OBJECT
public:
    explicit TDigitarParametrosCurva(QWidget* parent = nullptr);

    QLineEdit* edtK;    // "k"
    QLineEdit* edtM;    // "m"
    QLineEdit* edtH0;   // "h0"
    QLineEdit* edtCor;  // "Cor": a click opens the colour chooser
    QPushButton* bo_Ok;
    QPushButton* bo_Cancela;  // "     &Cancela"

    int trecho = 0;           // the segment it edits
    bool corEscolhida = false;
    QColor cor;
    bool confirmado = false;

    // Checks the typed curve (the engine's checks); raises the refusal.
    std::function<void(const fitting::CurvaTentativa&)> verificar;
    EscolhaCor escolherCor;

    void preparar(int trecho, const QString& k, const QString& m, const QString& h0);
    void edtCorClick();
    // Refuses a missing colour ("Atenção") and what `verificar` refuses; the
    // input stays open then.
    void bo_OkClick();
    // The curve typed (valid after a confirmed close).
    fitting::CurvaTentativa curva() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TAjusteFixoGeral : public QDialog {
    Q_OBJECT
public:
    TAjusteFixoGeral(TTelaMedicao& tela, QWidget* parent = nullptr);

    QTreeWidget* lstParametros;  // "Tr", "k", "m", "h0"
    QPushButton* bu_editar;           // "  Editar dados de curva"
    QPushButton* bu_retracar;         // "   Retraçar curva"
    QPushButton* bu_retracarOriginais;// " Retraçar curvas originais"
    QPushButton* bu_limpar;           // "  Limpar curvas traçadas"

    // One row per segment; each segment's colour kept as its opening colour.
    void FormShow();
    void bu_editarClick();
    void bu_retracarClick();
    void bu_retracarOriginaisClick();
    void bu_limparClick();

    const fitting::TabelaTentativas& tabela() const { return tabela_; }
    const std::vector<uint32_t>& coresAbertura() const { return coresAbertura_; }

    // Modal steps, replaceable so tests can answer them.
    std::function<bool(TDigitarParametrosCurva&)> executarParametros;
    EscolhaCor escolherCor;

private:
    void mostrarLinhas();
    std::optional<size_t> linhaSelecionada();
    // Draws segment k's curve over everything on the chart, marker on top.
    void tracarSobre(int k);

    TTelaMedicao& tela_;
    fitting::TabelaTentativas tabela_;
    std::vector<uint32_t> coresAbertura_;
};

} // namespace tarvo::ui
