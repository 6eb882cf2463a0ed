#pragma once
// A tree whose node texts are small HTML strings. Anchors (<A href="name">)
// are clickable: a click reports the href; an anchor declared as a choice
// offers a drop-down list and reports the chosen option. Colour names of the
// stored texts ("clBlue", "clGray", ...) are drawn as the colours they name.
#include <QStringList>
#include <QTreeWidget>
#include <map>

namespace tarvo::ui {

class ParamTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ParamTreeView(QWidget* parent = nullptr);

    // Node texts are kept verbatim in column 0 (other code reads them back).
    static QString html(const QTreeWidgetItem* item);
    static void setHtml(QTreeWidgetItem* item, const QString& text);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text);

    // An href whose anchor offers a drop-down with these options.
    void setChoices(const QString& href, const QStringList& options) { choices_[href] = options; }

    // The href of the anchor at a viewport position, empty when none.
    QString anchorAt(const QPoint& viewportPos, QTreeWidgetItem** item = nullptr) const;
    // Rendered HTML for a stored node text (colour names translated).
    static QString renderable(const QString& text);
    // Simulates a click on the first anchor `href` of `item` (used by tests
    // and keyboard activation).
    void activate(QTreeWidgetItem* item, const QString& href);

signals:
    void paramClick(QTreeWidgetItem* item, const QString& href);
    void paramPopup(QTreeWidgetItem* item, const QString& href);
    void paramChanged(QTreeWidgetItem* item, const QString& href, const QString& value);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::map<QString, QStringList> choices_;
};

} // namespace tarvo::ui
