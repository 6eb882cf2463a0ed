#pragma once
// Column widths of the lists and grids: a column grows to show its texts and
// header whole (station codes, dates), and never shrinks below the width the
// window gave it. Called once a view is filled.
class QTableView;
class QTreeView;
class QLabel;
class QString;

namespace tarvo::ui {

void ajustarColunas(QTreeView* v);
void ajustarColunas(QTableView* v);

// A label that shows a long text cut with "…" at its width instead of widening
// its window (a station name of 50 characters); the whole text is its tooltip.
void textoCortado(QLabel* l, const QString& texto);

} // namespace tarvo::ui
