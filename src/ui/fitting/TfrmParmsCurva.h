#pragma once
// "Critérios para ajuste automático": the bounds, mandatory points, colour,
// algorithm and line width of the next segment, as a tree of clickable links.
#include <QDialog>
#include <map>
#include <optional>

#include "common/date.h"
#include "ui/fitting/TDigitarPontoObrigatorio.h"
#include <QColor>
#include <functional>

class QCheckBox;
class QTreeWidgetItem;
class QPushButton;

namespace tarvo::ui {

class ParamTreeView;

// What a settable node of the tree carries.
struct tDadosItem {
    int tipo = 2;          // 2 bound or algorithm, 3 colour, 8 mandatory point
    QString descricao;     // text for the station summary
    QString condicao;      // SQL fragment, empty when none
    int cor = 0;
    QString valor;         // as entered; colour: 6 hex digits; point: fixed-width text
};

// The HTML form of a colour value ("#RRGGBB").
QString corHtml(int cor);
// A link: <U><A href="name"><FONT color="colour">text</FONT></A></U>
QString linkHtml(const QString& href, const QString& cor, const QString& texto);

class TfrmParmsCurva : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParmsCurva(QWidget* parent = nullptr);

    // Station and segment the dialog prepares; set before showing.
    qint64 codigo = 0;
    QString descricao;
    int trecho = 1;               // k = NumTrechos + 1
    double CotaMinEstacao = 0;

    // Outcome.
    bool Aceito = false;
    bool CorEscolhida = false;
    bool AlgoritmoEscolhido = false;
    int AlgoritmoParm = 0;
    double Parm = 0;
    int EspessuraLinha = 2;
    // Power law: h0 refined between centimetres after the 1-cm search.
    bool RefinarH0 = false;

    ParamTreeView* trvCurva;
    QCheckBox* chkRefinarH0;          // "Refinar h0 entre centímetros" (power law only)
    QPushButton* bo_Ok;
    QPushButton* bo_Cancela;

    // Builds the tree from the segment's defaults (dialog start).
    void FormShow();
    void trvCurvaParamClick(QTreeWidgetItem* node, const QString& href);
    void trvCurvaParamChanged(QTreeWidgetItem* node, const QString& href, const QString& value);
    void bo_OkClick();
    void bo_CancelaClick();
    void reject() override;

    // The items of the tree in node order (what the fitting run walks).
    std::vector<tDadosItem> itensEmOrdem() const;
    // The item of a node, when it has one.
    tDadosItem* item(QTreeWidgetItem* node);

    // Inputs the dialog asks for; replaceable so tests can answer them.
    std::function<std::optional<Date>(const QString& caption, const std::optional<Date>&)> pedirData;
    std::function<std::optional<double>(const QString& caption, int decimals, double value)> pedirNumero;
    std::function<std::optional<QColor>(const QColor&)> pedirCor;
    std::function<std::optional<int>(int)> pedirEspessura;
    std::function<std::optional<PontoObrigatorio>(const PontoObrigatorio&)> pedirPonto;
    // "Mostrar seção": opens the cross-section window when connected.
    std::function<void()> mostrarSecao;

private:
    QTreeWidgetItem* noCor_ = nullptr;
    QTreeWidgetItem* noAlgoritmo_ = nullptr;
    QTreeWidgetItem* noPontos_ = nullptr;
    std::map<QTreeWidgetItem*, tDadosItem> itens_;
    std::map<QTreeWidgetItem*, double> ultimoNumero_;
    QString textoAlgoritmo_; // node text before a change, to revert
    void definirCor(int cor);
};

} // namespace tarvo::ui
