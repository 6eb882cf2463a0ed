/*
 * Shows a single-column tree whose items carry small HTML strings, draws them as rich text, and
 * turns clicks or key presses on their anchors into signals. Each item keeps its raw text under a
 * private data role and a plain-text copy as its display text. The delegate, the hit test and the
 * keyboard path all read the raw text back and lay it out through one helper, so drawing and hit
 * testing agree. renderable rewrites the stored dialect (point FONT sizes, quoted colour names)
 * into HTML that QTextDocument understands. Anchors registered with setChoices open a menu of
 * options instead of reporting a plain click.
 */
#include "ui/shell/ParamTreeView.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTextDocument>

namespace tarvo::ui {

namespace {

// Data role in column 0 that holds the unrendered node text; the display role holds only its
// plain-text form.
constexpr int kHtmlRole = Qt::UserRole + 77;

// Shared by paint, sizeHint and anchorAt: the same font, margin and rewritten HTML give the same
// layout, so a click maps to the anchor that was drawn there.
void layoutDocument(QTextDocument& doc, const QString& text, const QFont& font) {
    doc.setDefaultFont(font);
    doc.setDocumentMargin(1);
    doc.setHtml(ParamTreeView::renderable(text));
}

class HtmlDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the style draw the row background, selection and focus with the text cleared, then
    // draws the HTML on top, centred vertically. dy is clamped at 0, so a document taller than the
    // row starts at its top. Example: a 20 px row and a 16 px document give dy = 2.
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
        QStyleOptionViewItem o = opt;
        initStyleOption(&o, idx);
        QString text = idx.data(kHtmlRole).toString();
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        QTextDocument doc;
        layoutDocument(doc, text, o.font);
        p->save();
        QRect r = o.rect;
        int dy = (r.height() - static_cast<int>(doc.size().height())) / 2;
        p->translate(r.left(), r.top() + std::max(0, dy));
        doc.drawContents(p, QRectF(0, 0, r.width(), r.height()));
        p->restore();
    }
    // The width is the document's ideal width plus 4 px; the height follows the document but is
    // never less than 16 px.
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
        QTextDocument doc;
        layoutDocument(doc, idx.data(kHtmlRole).toString(), opt.font);
        return QSize(static_cast<int>(doc.idealWidth()) + 4,
                     std::max(16, static_cast<int>(doc.size().height())));
    }
};

} // namespace

ParamTreeView::ParamTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setItemDelegate(new HtmlDelegate(this));
    setMouseTracking(true);
}

QString ParamTreeView::html(const QTreeWidgetItem* item) { return item->data(0, kHtmlRole).toString(); }

// The raw text is kept as given. The plain copy is parsed from the rewritten HTML, so tags do not
// appear in it.
void ParamTreeView::setHtml(QTreeWidgetItem* item, const QString& text) {
    item->setData(0, kHtmlRole, text);
    QTextDocument doc;
    doc.setHtml(renderable(text));
    item->setText(0, doc.toPlainText()); // plain text for search and accessibility
}

QTreeWidgetItem* ParamTreeView::addNode(QTreeWidgetItem* parent, const QString& text) {
    // A null parent makes a top-level item of this tree.
    auto it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    setHtml(it, text);
    return it;
}

QString ParamTreeView::renderable(const QString& text) {
    static const QRegularExpression colourName(QStringLiteral("([\"'])cl([A-Za-z]+)\\1"));
    static const std::map<QString, QString> names = {
        {"black", "#000000"}, {"maroon", "#800000"}, {"green", "#008000"}, {"olive", "#808000"},
        {"navy", "#000080"},  {"purple", "#800080"}, {"teal", "#008080"},  {"gray", "#808080"},
        {"silver", "#c0c0c0"}, {"red", "#ff0000"},   {"lime", "#00ff00"},  {"yellow", "#ffff00"},
        {"blue", "#0000ff"},  {"fuchsia", "#ff00ff"}, {"aqua", "#00ffff"}, {"white", "#ffffff"},
    };
    // FONT sizes of the stored texts are point sizes, not HTML's 1..7 scale
    static const QRegularExpression fontSize(QStringLiteral("size\\s*=\\s*\"(\\d+)\""),
                                             QRegularExpression::CaseInsensitiveOption);
    // Example: <font size="10" color='clRed'> becomes <font style="font-size:10pt"
    // color="#ff0000">. A name missing from the table, such as 'clFoo', stays as written.
    QString out = text;
    out.replace(fontSize, QStringLiteral("style=\"font-size:\\1pt\""));
    QRegularExpressionMatchIterator it = colourName.globalMatch(out);
    // replace from the end so earlier offsets stay valid
    std::vector<QRegularExpressionMatch> ms; // on `out`, after the size rewrite
    while (it.hasNext()) ms.push_back(it.next());
    // Example: 'clRed' (7 characters) becomes "#ff0000" (9 characters), which would shift every
    // later offset by 2 if the matches were replaced front to back.
    for (auto m = ms.rbegin(); m != ms.rend(); ++m) {
        // The prefix cl must be lower case; the name after it is matched in any case. The
        // replacement always uses double quotes, even where the match used single quotes.
        auto f = names.find(m->captured(2).toLower());
        if (f != names.end())
            out.replace(m->capturedStart(0), m->capturedLength(0), "\"" + f->second + "\"");
    }
    return out;
}

// Repeats the delegate's layout with the widget font and the same vertical offset, converts the
// viewport point into document coordinates and asks the layout for the anchor there. The item
// under the point is reported even when no anchor is hit; it is null when the point is outside
// every item.
QString ParamTreeView::anchorAt(const QPoint& pos, QTreeWidgetItem** itemOut) const {
    QTreeWidgetItem* item = itemAt(pos);
    if (itemOut) *itemOut = item;
    if (!item) return {};
    QRect r = visualItemRect(item);
    QTextDocument doc;
    layoutDocument(doc, html(item), font());
    int dy = (r.height() - static_cast<int>(doc.size().height())) / 2;
    QPointF local(pos.x() - r.left(), pos.y() - r.top() - std::max(0, dy));
    return doc.documentLayout()->anchorAt(local);
}

// Hrefs without registered choices only emit paramClick. For a choice, paramPopup is emitted
// before the menu opens below the item's row. paramChanged follows only if an option is picked,
// and it carries that option's text. Nothing more is emitted when the menu is dismissed.
void ParamTreeView::activate(QTreeWidgetItem* item, const QString& href) {
    if (!item) return;
    auto c = choices_.find(href);
    if (c == choices_.end()) {
        emit paramClick(item, href);
        return;
    }
    emit paramPopup(item, href);
    QMenu menu(this);
    for (const QString& opt : c->second) menu.addAction(opt);
    QRect r = visualItemRect(item);
    QAction* chosen = menu.exec(viewport()->mapToGlobal(r.bottomLeft()));
    if (chosen) emit paramChanged(item, href, chosen->text());
}

void ParamTreeView::mouseReleaseEvent(QMouseEvent* e) {
    // The base class runs first, so selection and the current item are already updated when the
    // anchor is acted on. Only the left button activates anchors.
    QTreeWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    QTreeWidgetItem* item = nullptr;
    QString href = anchorAt(e->position().toPoint(), &item);
    if (!href.isEmpty()) activate(item, href);
}

void ParamTreeView::keyPressEvent(QKeyEvent* e) {
    // Return, Enter or Space on a current item activate the first double-quoted href of its stored
    // text and consume the key. An item without one, or any other key, goes to the base class.
    // Example: <A href="q"> activates q, but href='q' is not matched.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) &&
        currentItem()) {
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption);
        auto m = href.match(html(currentItem()));
        if (m.hasMatch()) {
            activate(currentItem(), m.captured(1));
            return;
        }
    }
    QTreeWidget::keyPressEvent(e);
}

} // namespace tarvo::ui
