#include "ui/shell/Colunas.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

namespace tarvo::ui {

namespace {

template <class View> void ajustar(View* v, QHeaderView* h) {
    if (!v || !h) return;
    bool estica = false;
    for (int c = 0; c < h->count(); ++c)
        estica = estica || (!h->isSectionHidden(c) && h->sectionResizeMode(c) == QHeaderView::Stretch);
    if (estica) {
        // columns sharing the width: none narrower than the widest text (a
        // scroll bar when the view is too narrow for them all)
        const char* kMinimo = "larguraMinimaDesenhada";
        if (!h->property(kMinimo).isValid()) h->setProperty(kMinimo, h->minimumSectionSize());
        int m = h->property(kMinimo).toInt();
        const QAbstractItemView* base = v;
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c))
                m = std::max({m, base->sizeHintForColumn(c), h->sectionSizeHint(c)});
        h->setMinimumSectionSize(m);
        return;
    }
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const int antes = h->sectionSize(c);
        v->resizeColumnToContents(c);
        if (h->sectionSize(c) < antes) h->resizeSection(c, antes);
    }
}

// Keeps the elided text of a label in step with its width.
class Cortador : public QObject {
public:
    explicit Cortador(QLabel* l) : QObject(l) { l->installEventFilter(this); }
    QString texto;
    void aplicar(QLabel* l) const {
        // before it is shown a label has no width of its own yet
        const int w = l->width() - 2 * l->frameWidth() - 2 * l->margin() - l->indent();
        l->setText(l->isVisible() ? l->fontMetrics().elidedText(texto, Qt::ElideRight, w) : texto);
        l->setToolTip(l->text() == texto ? QString() : texto);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) aplicar(static_cast<QLabel*>(o));
        return false;
    }
};

} // namespace

void ajustarColunas(QTreeView* v) { ajustar(v, v ? v->header() : nullptr); }
void ajustarColunas(QTableView* v) { ajustar(v, v ? v->horizontalHeader() : nullptr); }

void textoCortado(QLabel* l, const QString& texto) {
    auto c = l->findChild<Cortador*>(QString(), Qt::FindDirectChildrenOnly);
    if (!c) {
        c = new Cortador(l);
        // the label takes the width its layout gives, whatever its text
        l->setMinimumWidth(1);
        l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
    }
    c->texto = texto;
    c->aplicar(l);
}

} // namespace tarvo::ui
