#pragma once
// The station list: one row per station of qu_estacao1, docked in the main
// window's left pane or shown modally as a picker.
#include <QDialog>
#include <optional>
#include <vector>

#include "db/records.h"

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QPushButton;

namespace tarvo::ui {

class TSelecionarEstacao : public QDialog {
    Q_OBJECT
public:
    static TSelecionarEstacao* instance();
    explicit TSelecionarEstacao(QWidget* parent = nullptr);

    QTreeWidget* lstEstacao;
    QLabel* lblEscolha;      // "Escolha a estação:", picker only
    QPushButton* bo_Ok;      // only visible when shown as a picker
    bool confirmado = false; // picker result
    // A list inside another window (picker, station bank): a click only selects.
    bool apenasSeleciona = false;

    // Column widths and captions of the main window's list.
    void FormShow();
    // Column widths and captions of the station bank window.
    void colunasBanco();
    // Reopens qu_estacao1 and rebuilds the rows (icons are chosen anew).
    void reabrir();
    // The IdEstacao of the selected row (column 5), nothing without a selection.
    std::optional<int64_t> idSelecionado() const;
    // The qu_estacao1 row of the selection, when it is still in the query.
    std::optional<db::EstacaoLista> linhaSelecionada() const;
    const std::vector<db::EstacaoLista>& linhas() const { return linhas_; }
    bool selecionar(int64_t idEstacao);
    // Forgets the row of the last click, so the next click reloads.
    void limparSelecao() { ultimaLinha_.reset(); }
    // Shown as a modal picker; true when a station was picked.
    bool escolher(QWidget* parent);

signals:
    // A click on a row (lstEstacaoClick); `mudou` is false when the same row was clicked again.
    void estacaoClicada(int64_t idEstacao, bool mudou);
    // A double click on a row of the docked list (not of a picker).
    void estacaoDuploClique(int64_t idEstacao);

private:
    void lstEstacaoClick(QTreeWidgetItem* item);
    void aplicarLarguras(const int* widths);
    void bo_OkClick();
    std::vector<db::EstacaoLista> linhas_;
    std::optional<int64_t> ultimaLinha_;
};

} // namespace tarvo::ui
