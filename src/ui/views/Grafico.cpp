/*
 * Implements a Qt chart widget on QCustomPlot that draws the item list of a views::ChartModel and
 * keeps the plot's axes and the model's scales in step. On each replot, ChartPlottable walks the
 * model's items and paints them in batches, and ScaleTicker asks the model's scales for tick
 * positions and labels. syncAxes copies the model's scales onto the axes, with syncing_ set so
 * that the axes' range signals don't write back. When the user pans or zooms, onRangeChanged
 * copies the axes back into the model. Grafico also handles clicks, the zoom stack and export to
 * files, clipboard and printed pages. ComandosGrafico builds the menu actions that drive one
 * Grafico and reports each change through alterado.
 */
#include "ui/views/Grafico.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "qcustomplot.h"
#include "ui/shell/Entradas.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

namespace {

// Cor holds red in its lowest byte, green in the next and blue in the third, so 0x0000FF gives
// QColor(255, 0, 0) and 0x00FF00 gives QColor(0, 255, 0); fromQColor packs the same layout back.
QColor toQColor(views::Cor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
views::Cor fromQColor(const QColor& c) {
    return static_cast<views::Cor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Any value outside the five listed enumerators falls through to a solid line.
Qt::PenStyle qtPen(views::PenStyle s) {
    switch (s) {
    case views::PenStyle::Solid: return Qt::SolidLine;
    case views::PenStyle::Dash: return Qt::DashLine;
    case views::PenStyle::Dot: return Qt::DotLine;
    case views::PenStyle::DashDot: return Qt::DashDotLine;
    case views::PenStyle::DashDotDot: return Qt::DashDotDotLine;
    }
    return Qt::SolidLine;
}

// This 9-pixel font is shared by the tick labels, the axis captions and the Text items drawn on
// the chart.
QFont chartFont() {
    QFont f("Arial");
    f.setPixelSize(9);
    return f;
}

// Passes the byte count explicitly, so the whole std::string is decoded as UTF-8 and not only the
// bytes up to a first zero byte.
QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Tick marks and labels come from the model's scale, so that the screen and
// the core agree on them; the label's decimal point follows the user's locale.
class ScaleTicker : public QCPAxisTicker {
public:
    // The scale pointer is kept and read on every tick generation, so the scale must outlive the
    // ticker; Grafico points it into its own model_.
    explicit ScaleTicker(const views::TScale* s) : scale_(s) {}
    void generate(const QCPRange& range, const QLocale& locale, QChar, int, QVector<double>& ticks,
                  QVector<double>* subTicks, QVector<QString>* tickLabels) override {
        // Works on a copy, so setting the copy to the range being drawn does not change the
        // model's scale. With a comma decimal-point locale, a scale label "1.5" is shown as "1,5".
        views::TScale s = *scale_;
        s.setRange(range.lower, range.upper);
        ticks.clear();
        for (double v : s.ticks()) ticks.push_back(v);
        if (subTicks) subTicks->clear();
        if (tickLabels) {
            tickLabels->clear();
            QString dp = locale.decimalPoint();
            for (double v : ticks) {
                QString t = fromUtf8(s.label(v));
                if (dp != ".") t.replace('.', dp);
                tickLabels->push_back(t);
            }
        }
    }

private:
    const views::TScale* scale_;
};

} // namespace

// The whole item list drawn by one plottable: consecutive lines and marks of
// the same pen are drawn in one painter call each, which keeps thousands of
// items quick, and the list order is kept so later items cover earlier ones.
class ChartPlottable : public QCPAbstractPlottable {
public:
    // Keeps a pointer to the model and reads its items on every draw and range query, so the model
    // must outlive the plottable.
    ChartPlottable(QCPAxis* key, QCPAxis* value, const views::ChartModel* m)
        : QCPAbstractPlottable(key, value), model_(m) {}

    // A negative distance tells QCustomPlot that a click never hits this plottable.
    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

    // Rescaling uses the x values of the items for the key axis and, in getValueRange, their y
    // values; the range passed to getValueRange is ignored.
    QCPRange getKeyRange(bool& found, QCP::SignDomain d) const override {
        return range(true, found, d);
    }
    QCPRange getValueRange(bool& found, QCP::SignDomain d, const QCPRange&) const override {
        return range(false, found, d);
    }

protected:
    void drawLegendIcon(QCPPainter*, const QRectF&) const override {}

    void draw(QCPPainter* painter) override {
        QCPAxis* kx = keyAxis();
        QCPAxis* vy = valueAxis();
        if (!kx || !vy) return;
        drawGrid(painter);
        drawItems(painter);
    }

private:
    // Fill items are skipped, so their polygon vertices never widen the range. Non-finite values
    // are skipped, and so are values outside the requested sign domain. For example, y values -2,
    // 0 and 5 with sdPositive give (5, 5) with found true. When nothing qualifies, found stays
    // false and the range is (0, 0).
    QCPRange range(bool isKey, bool& found, QCP::SignDomain d) const {
        found = false;
        double lo = 0, hi = 0;
        for (const auto& it : model_->items()) {
            if (it.kind == views::ItemKind::Fill) continue;
            double v = isKey ? it.x : it.y;
            if (!std::isfinite(v)) continue;
            if (d == QCP::sdPositive && v <= 0) continue;
            if (d == QCP::sdNegative && v >= 0) continue;
            if (!found) {
                lo = hi = v;
                found = true;
            } else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        return QCPRange(lo, hi);
    }

    // Converts chart units to widget pixels through the current axes, so the result follows every
    // zoom and pan.
    QPointF px(double x, double y) const {
        return QPointF(keyAxis()->coordToPixel(x), valueAxis()->coordToPixel(y));
    }

    // Alpha 70 of 255 keeps the grid faint under the data. The Points style draws one dot at each
    // crossing of an x tick with a y tick, so 6 x ticks and 5 y ticks give 30 dots. The line
    // styles draw one full-height line per x tick and one full-width line per y tick across the
    // clip rectangle.
    void drawGrid(QCPPainter* p) {
        auto style = model_->gridStyle();
        if (style == views::GridStyle::None) return;
        const auto& sx = model_->scaleX();
        const auto& sy = model_->scaleY();
        QRect r = clipRect();
        // light lines on the tick labels: the ticks are the axes' own, so the
        // grid follows them through zooms and pans
        QColor c = toQColor(model_->gridColor());
        c.setAlpha(70);
        auto xs = sx.ticks();
        auto ys = sy.ticks();
        // Antialiasing is off so the one-pixel grid lines and dots land on whole pixels instead of
        // blurring over two.
        p->setAntialiasing(false);
        if (style == views::GridStyle::Points) {
            p->setPen(QPen(c, 1));
            QVector<QPointF> pts;
            for (double x : xs)
                for (double y : ys) pts.push_back(px(x, y));
            if (!pts.isEmpty()) p->drawPoints(pts.constData(), int(pts.size()));
            return;
        }
        // Width 0 is Qt's cosmetic pen, one device pixel wide at any scale.
        QPen pen(c, 0, style == views::GridStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
        p->setPen(pen);
        QVector<QLineF> lines;
        for (double x : xs) {
            double X = keyAxis()->coordToPixel(x);
            lines.push_back(QLineF(X, r.top(), X, r.bottom()));
        }
        for (double y : ys) {
            double Y = valueAxis()->coordToPixel(y);
            lines.push_back(QLineF(r.left(), Y, r.right(), Y));
        }
        p->drawLines(lines);
    }

    // The visible box in chart units, a little larger than the view so that
    // clipped lines end outside the plotting area.
    void visibleBox(double& xl, double& xh, double& yl, double& yh) const {
        // On a log scale the margin is a factor: for the range 1 to 10000, f = 10000^0.05 ≈ 1.585,
        // giving about 0.631 to 15849. On a linear scale from 0 to 100, m = 5, giving -5 to 105.
        auto box = [](const views::TScale& s, double& lo, double& hi) {
            if (s.logarithmic()) {
                double f = std::pow(s.rangeHigh() / s.rangeLow(), 0.05);
                lo = s.rangeLow() / f;
                hi = s.rangeHigh() * f;
            } else {
                double m = 0.05 * (s.rangeHigh() - s.rangeLow());
                lo = s.rangeLow() - m;
                hi = s.rangeHigh() + m;
            }
        };
        box(model_->scaleX(), xl, xh);
        box(model_->scaleY(), yl, yh);
    }

    // Walks the items in list order, gathering consecutive lines or marks of one style into a
    // batch. begin() flushes the batch when the kind or style changes, and Fill and Text flush
    // before they draw, so paint order matches list order.
    void drawItems(QCPPainter* p) {
        double xl, xh, yl, yh;
        visibleBox(xl, xh, yl, yh);
        // Widened by 8 pixels so that a 7-by-7 mark whose centre is just outside the plot still
        // draws the part that shows.
        QRectF area = QRectF(clipRect()).adjusted(-8, -8, 8, 8);
        const auto& items = model_->items();
        // Points at the first item of the current batch, whose colour, width, pen style and mark
        // type stand for the whole batch; the item list must not change during a draw.
        const views::ChartItem* batchStyle = nullptr;
        enum class Batch { None, Lines, Cross, Diamond, Circle, OpenCircle } batch = Batch::None;
        QVector<QLineF> lines;
        QVector<QPointF> points;
        const double h = views::MarkSize / 2.0; // 3.5: a 7 by 7 mark

        // Paints everything gathered for the current batch with batchStyle's attributes, then
        // empties the buffers and resets the batch, so a second call does nothing until begin()
        // starts a new one.
        auto flush = [&]() {
            if (batch == Batch::None || !batchStyle) return;
            QColor c = toQColor(batchStyle->color);
            switch (batch) {
            case Batch::Lines: {
                QPen pen(c, batchStyle->lineWidth, qtPen(batchStyle->penStyle));
                pen.setCapStyle(Qt::FlatCap);
                p->setPen(pen);
                p->setAntialiasing(false);
                // Solid segments have no pattern to keep running, so they are drawn as separate
                // lines in one call.
                if (batchStyle->penStyle == views::PenStyle::Solid) {
                    p->drawLines(lines);
                    break;
                }
                // a dashed line of many short pieces is drawn as one polyline,
                // so the dash pattern runs along it instead of restarting at
                // every piece (which would look solid)
                QPolygonF run;
                for (const QLineF& l : lines) {
                    // A new polyline starts wherever a segment does not begin at the previous
                    // segment's end. Segments A→B, B→C and D→E give the polylines A-B-C and D-E.
                    if (!run.isEmpty() && run.back() != l.p1()) {
                        p->drawPolyline(run);
                        run.clear();
                    }
                    if (run.isEmpty()) run << l.p1();
                    run << l.p2();
                }
                if (!run.isEmpty()) p->drawPolyline(run);
                break;
            }
            case Batch::Cross: {
                // A bold cross is 3 pixels wide with flat caps; a normal cross is 1 pixel wide
                // with square caps, which extend each arm by half a pixel.
                bool bold = batchStyle->mark == views::MarkBoldCross;
                QPen pen(c, bold ? 3 : 1);
                pen.setCapStyle(bold ? Qt::FlatCap : Qt::SquareCap);
                p->setPen(pen);
                p->setAntialiasing(false);
                p->drawLines(lines);
                break;
            }
            case Batch::Diamond: {
                p->setPen(QPen(c, 1));
                p->setBrush(c);
                p->setAntialiasing(true);
                for (const QPointF& q : points) {
                    QPointF poly[4] = {{q.x(), q.y() - h}, {q.x() + h, q.y()}, {q.x(), q.y() + h},
                                       {q.x() - h, q.y()}};
                    p->drawPolygon(poly, 4);
                }
                // The brush is cleared so that later polylines and ellipses in this pass are not
                // filled.
                p->setBrush(Qt::NoBrush);
                break;
            }
            case Batch::Circle: {
                p->setPen(QPen(c, 1));
                p->setBrush(c);
                p->setAntialiasing(true);
                for (const QPointF& q : points) p->drawEllipse(q, h, h);
                p->setBrush(Qt::NoBrush);
                break;
            }
            case Batch::OpenCircle: {
                p->setPen(QPen(c, 1));
                p->setBrush(Qt::NoBrush);
                p->setAntialiasing(true);
                for (const QPointF& q : points) p->drawEllipse(q, h, h);
                break;
            }
            case Batch::None: break;
            }
            lines.clear();
            points.clear();
            batch = Batch::None;
            batchStyle = nullptr;
        };
        // A batch continues only for the same kind and colour. Lines must also match in width and
        // pen style, and crosses in mark type, since bold and normal crosses use different pens.
        // Anything else flushes the batch and starts a new one styled by this item.
        auto begin = [&](Batch b, const views::ChartItem& it) {
            bool same = batch == b && batchStyle && batchStyle->color == it.color;
            if (same && b == Batch::Lines)
                same = batchStyle->lineWidth == it.lineWidth && batchStyle->penStyle == it.penStyle;
            if (same && b == Batch::Cross) same = batchStyle->mark == it.mark;
            if (!same) {
                flush();
                batch = b;
                batchStyle = &it;
            }
        };

        // The pen starts at the origin, so a DrawTo that comes before any MoveTo draws from (0,
        // 0).
        double penX = 0, penY = 0;
        for (const auto& it : items) {
            switch (it.kind) {
            case views::ItemKind::MoveTo:
                penX = it.x;
                penY = it.y;
                break;
            case views::ItemKind::DrawTo: {
                // The pen moves to the unclipped end, so the next segment starts from the true
                // point even when this one is clipped away entirely.
                double x0 = penX, y0 = penY, x1 = it.x, y1 = it.y;
                penX = it.x;
                penY = it.y;
                // Clipping is done in chart units against the enlarged visible box, before any
                // point goes through coordToPixel.
                if (!views::clipSegment(x0, y0, x1, y1, xl, xh, yl, yh)) break;
                // A segment is dropped if either of its ends, after clipping, cannot be placed on
                // its scale.
                if (!model_->scaleX().representable(x0) || !model_->scaleX().representable(x1) ||
                    !model_->scaleY().representable(y0) || !model_->scaleY().representable(y1))
                    break;
                begin(Batch::Lines, it);
                lines.push_back(QLineF(px(x0, y0), px(x1, y1)));
                break;
            }
            case views::ItemKind::Mark: {
                if (!model_->scaleX().representable(it.x) || !model_->scaleY().representable(it.y))
                    break;
                QPointF q = px(it.x, it.y);
                // The test is made in pixels against the widened area, so marks well outside the
                // view are never added to a batch.
                if (!area.contains(q)) break;
                if (it.mark == views::MarkDiamond) {
                    begin(Batch::Diamond, it);
                    points.push_back(q);
                } else if (it.mark == views::MarkCircle) {
                    begin(Batch::Circle, it);
                    points.push_back(q);
                } else if (it.mark == views::MarkOpenCircle) {
                    begin(Batch::OpenCircle, it);
                    points.push_back(q);
                } else {
                    // 5, 25 and any other type: a diagonal cross
                    begin(Batch::Cross, it);
                    // The arm half-length is 3.0 pixels for a normal cross and 2.5 for a bold one,
                    // which makes up for the bold pen's 3-pixel width and flat caps.
                    double d = it.mark == views::MarkBoldCross ? h - 1 : h - 0.5;
                    lines.push_back(QLineF(q.x() - d, q.y() - d, q.x() + d, q.y() + d));
                    lines.push_back(QLineF(q.x() - d, q.y() + d, q.x() + d, q.y() - d));
                }
                break;
            }
            case views::ItemKind::Fill: {
                // Flushing first draws the lines and marks gathered so far under this fill, as
                // their place in the list requires.
                flush();
                QPolygonF poly;
                // Vertices that are non-finite or cannot be placed on a scale are dropped one by
                // one. If fewer than 3 remain, the fill is skipped.
                for (const auto& v : it.polygon) {
                    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) ||
                        !model_->scaleX().representable(v[0]) ||
                        !model_->scaleY().representable(v[1]))
                        continue;
                    QPointF q = px(v[0], v[1]);
                    // far outside the view (deep zoom): keep the painter's numbers sane
                    q.setX(std::clamp(q.x(), -1e6, 1e6));
                    q.setY(std::clamp(q.y(), -1e6, 1e6));
                    poly.push_back(q);
                }
                if (poly.size() < 3) break;
                QColor c = toQColor(it.color);
                // The item's opacity is used directly as the alpha channel, from 0 (invisible) to
                // 255 (opaque).
                c.setAlpha(it.opacity);
                p->setPen(Qt::NoPen);
                p->setBrush(c);
                p->setAntialiasing(true);
                p->drawPolygon(poly);
                p->setBrush(Qt::NoBrush);
                break;
            }
            case views::ItemKind::Text: {
                // Text that cannot be placed is skipped without flushing. Otherwise the batch is
                // flushed, and the string is drawn with its baseline starting at the item's point.
                if (!model_->scaleX().representable(it.x) || !model_->scaleY().representable(it.y))
                    break;
                flush();
                QPointF q = px(it.x, it.y);
                p->setPen(toQColor(it.color));
                p->setFont(chartFont());
                p->drawText(q, fromUtf8(it.text));
                break;
            }
            }
        }
        flush();
    }

    const views::ChartModel* model_;
};

// ------------------------------------------------------------------ Grafico

Grafico::Grafico(QWidget* parent) : QWidget(parent) {
    // The plot fills this widget with no margin, so plot pixel positions and this widget's sizes
    // match.
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    plot_ = new QCustomPlot(this);
    lay->addWidget(plot_);
    // Drags are repainted without antialiasing, which keeps panning smooth on dense charts.
    plot_->setNoAntialiasingOnDrag(true);
    plot_->setMouseTracking(true); // the position under the pointer is followed without a button
    // a click gives the chart the keyboard (the analysis steps with the arrows)
    plot_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(plot_);

    QFont f = chartFont();
    // Both primary axes get the chart font, short outward ticks, no subticks and tight paddings.
    // QCustomPlot's own grid and zero line are turned off.
    for (QCPAxis* a : {plot_->xAxis, plot_->yAxis}) {
        a->setTickLabelFont(f);
        a->setLabelFont(f);
        a->setSubTicks(false);
        a->setTickLengthIn(0);
        a->setTickLengthOut(3);
        a->setPadding(2);
        a->setLabelPadding(2);
        a->setTickLabelPadding(2);
        a->grid()->setVisible(false); // the grid is drawn with the items, on the ticks
        a->grid()->setZeroLinePen(Qt::NoPen);
    }
    // The tickers read the model's scales through these pointers, so the model_ member must live
    // as long as the plot.
    plot_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new ScaleTicker(&model_.scaleX())));
    plot_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new ScaleTicker(&model_.scaleY())));
    plot_->xAxis2->setVisible(false);
    plot_->yAxis2->setVisible(false);
    plot_->axisRect()->setAutoMargins(QCP::msAll);
    // Minimum margins of 40 left, 20 right, 20 top and 35 bottom pixels; automatic margins may
    // still grow beyond them to fit labels.
    setMargins(40, 20, 20, 35);
    // Dragging and wheel zoom act only on the primary axes, which are the ones tied to the model.
    plot_->axisRect()->setRangeDragAxes(plot_->xAxis, plot_->yAxis);
    plot_->axisRect()->setRangeZoomAxes(plot_->xAxis, plot_->yAxis);

    // The area around the axes takes the window colour, and the plotting area takes the button
    // colour.
    setOuterColor(palette().color(QPalette::Window));
    setBackgroundColor(palette().color(QPalette::Button));

    plottable_ = new ChartPlottable(plot_->xAxis, plot_->yAxis, &model_);
    // The plottable is not selectable, which matches selectTest never reporting a hit.
    plottable_->setSelectable(QCP::stNone);

    // A change of range on either axis, from pan, wheel or rectangle zoom, is copied into the
    // model's scales.
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this] { onRangeChanged(); });
    connect(plot_->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this] { onRangeChanged(); });
    // The widget pixel position of each mouse event is passed on.
    connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { onMousePress(e->pos()); });
    connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { onMouseMove(e->pos()); });
    connect(plot_, &QCustomPlot::mouseRelease, this,
            [this](QMouseEvent* e) { onMouseRelease(e->pos()); });
    // the rectangle zoom is done here (custom mode), so that the view, the
    // model and the mouse mode change together when the rectangle is accepted
    connect(plot_->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& r) { onRectZoom(r); });

    // The popup offers zoom in, zoom out and save figure.
    popup_ = new QMenu(this);
    popZoomIn_ = popup_->addAction("Zoom &In");
    popZoomOut_ = popup_->addAction("&Voltar zoom");
    // F3 triggers zoom out whenever focus is inside this widget. The action is added to the widget
    // so the shortcut works without the menu being open.
    popZoomOut_->setShortcut(QKeySequence(Qt::Key_F3));
    popZoomOut_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(popZoomOut_);
    popZoomOut_->setEnabled(false);
    popup_->addSeparator();
    popSalvar_ = popup_->addAction(QStringLiteral("Salvar figura..."));
    connect(popSalvar_, &QAction::triggered, this, [this] { salvarFigura(QStringLiteral("Salvar figura")); });
    // By default the widget wires its own popup zoom actions; ComandosGrafico turns this off to
    // take them over.
    setManagePopupStates(true);
    plot_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot_, &QWidget::customContextMenuRequested, this, &Grafico::showPopup);
    // While the widget manages the popup, zoom in is enabled below MaxDepth and zoom out only when
    // there is a stored view.
    connect(this, &Grafico::zoomStackChanged, this, [this](int depth) {
        if (!managePopup_) return;
        popZoomIn_->setEnabled(depth < views::ZoomStack::MaxDepth);
        popZoomOut_->setEnabled(depth > 0);
    });

    // The axes start out with the model's initial scales, captions and scale types.
    syncAxes();
}

Grafico::~Grafico() = default;

QWidget* Grafico::plotWidget() const { return plot_; }

// Any earlier triggered connections to this widget are removed first, so repeated calls never
// stack duplicate handlers. When on is false, the actions are left for another object to connect.
void Grafico::setManagePopupStates(bool on) {
    managePopup_ = on;
    disconnect(popZoomIn_, &QAction::triggered, this, nullptr);
    disconnect(popZoomOut_, &QAction::triggered, this, nullptr);
    if (on) {
        connect(popZoomIn_, &QAction::triggered, this, [this] { zoomIn(); });
        connect(popZoomOut_, &QAction::triggered, this, [this] { zoomOut(); });
    }
}

void Grafico::showPopup(const QPoint& pos) { popup_->popup(plot_->mapToGlobal(pos)); }

// syncing_ is raised while the ranges are set, since each setRange emits rangeChanged. Without it,
// onRangeChanged would copy a half-updated pair of axes back into the model. The scale type is
// applied before the range, so the range is taken on the right kind of scale.
void Grafico::syncAxes() {
    syncing_ = true;
    auto apply = [](QCPAxis* a, const views::TScale& s) {
        a->setScaleType(s.logarithmic() ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
        a->setRange(s.rangeLow(), s.rangeHigh());
        a->setLabel(fromUtf8(s.caption()));
    };
    apply(plot_->xAxis, model_.scaleX());
    apply(plot_->yAxis, model_.scaleY());
    syncing_ = false;
}

// Skipped while syncAxes is writing the model's values onto the axes.
void Grafico::onRangeChanged() {
    if (syncing_) return;
    // zoom and pan move the axes: the model follows
    QCPRange rx = plot_->xAxis->range(), ry = plot_->yAxis->range();
    model_.scaleX().setRange(rx.lower, rx.upper);
    model_.scaleY().setRange(ry.lower, ry.upper);
}

// Pushes the model's scales onto the axes before repainting, so changes made to the model take
// effect.
void Grafico::replot() {
    syncAxes();
    plot_->replot();
}

// The captions are stored in the model as UTF-8 bytes, which fromUtf8 decodes again in syncAxes.
void Grafico::setAxisCaptions(const QString& x, const QString& y) {
    model_.scaleX().setCaption(x.toStdString());
    model_.scaleY().setCaption(y.toStdString());
    syncAxes();
}

// minMargins_ is kept in the order left, right, top, bottom, while QMargins takes left, top,
// right, bottom.
void Grafico::setMargins(int left, int right, int top, int bottom) {
    minMargins_[0] = left;
    minMargins_[1] = right;
    minMargins_[2] = top;
    minMargins_[3] = bottom;
    plot_->axisRect()->setMinimumMargins(QMargins(left, top, right, bottom));
}

// Repaints at once; setOuterColor does not repaint, so its change shows on the next replot.
void Grafico::setBackgroundColor(const QColor& c) {
    plot_->axisRect()->setBackground(QBrush(c));
    plot_->replot();
}

QColor Grafico::backgroundColor() const { return plot_->axisRect()->backgroundBrush().color(); }

void Grafico::setOuterColor(const QColor& c) { plot_->setBackground(QBrush(c)); }

void Grafico::setGridStyle(views::GridStyle g) {
    model_.setGridStyle(g);
    replot();
}

void Grafico::setGridColor(const QColor& c) {
    model_.setGridColor(fromQColor(c));
    replot();
}

// A linear axis gets the given number of decimals for its labels. The log setters instead choose
// AutoDecimals.
void Grafico::setLinearX(int decimals) {
    model_.setLogX(false);
    model_.scaleX().setDecimals(decimals);
    replot();
}

void Grafico::setLogX() {
    model_.setLogX(true);
    model_.scaleX().setDecimals(views::TScale::AutoDecimals);
    replot();
}

void Grafico::setLinearY(int decimals) {
    model_.setLogY(false);
    model_.scaleY().setDecimals(decimals);
    replot();
}

void Grafico::setLogY() {
    model_.setLogY(true);
    model_.scaleY().setDecimals(views::TScale::AutoDecimals);
    replot();
}

// Only ZoomWindow uses a custom selection rectangle, whose accepted signal reaches onRectZoom
// instead of QCustomPlot's own zoom. Range dragging is on only in Pan mode. The cursor shows the
// mode: an arrow for None, an open hand for Pan, and a cross for rectangle zoom.
void Grafico::setMouseMode(MouseMode m) {
    mode_ = m;
    plot_->setSelectionRectMode(m == MouseMode::ZoomWindow ? QCP::srmCustom : QCP::srmNone);
    plot_->setInteraction(QCP::iRangeDrag, m == MouseMode::Pan);
    plot_->setCursor(m == MouseMode::None ? Qt::ArrowCursor
                     : m == MouseMode::Pan ? Qt::OpenHandCursor
                                           : Qt::CrossCursor);
}

// The axis rectangle in the plot's pixels, in which item positions and clicks are compared.
QRectF Grafico::plotArea() const { return QRectF(plot_->axisRect()->rect()); }

QPointF Grafico::toPixel(double x, double y) const {
    return QPointF(plot_->xAxis->coordToPixel(x), plot_->yAxis->coordToPixel(y));
}

// Returns nothing until a pointer position inside the plot has been recorded. Otherwise the model
// picks the item nearest to that position in chart units, given the plot area in pixels.
std::optional<std::size_t> Grafico::nearestToLastPosition() const {
    if (!lastPos_) return std::nullopt;
    QRectF r = plotArea();
    views::PlotArea a{r.left(), r.top(), r.width(), r.height()};
    return model_.nearestItemToValue(a, lastPos_->x(), lastPos_->y());
}

// Every press starts a possible click. The pointer position is recorded only in None mode, and
// only inside the axis rectangle.
void Grafico::onMousePress(QPoint p) {
    pressed_ = true;
    dragged_ = false;
    pressPos_ = p;
    if (mode_ == MouseMode::None && plot_->axisRect()->rect().contains(p)) {
        lastPos_ = QPointF(plot_->xAxis->pixelToCoord(p.x()), plot_->yAxis->pixelToCoord(p.y()));
    }
}

void Grafico::onMouseMove(QPoint p) {
    // A move of more than 3 pixels in Manhattan distance turns the press into a drag; a move of
    // (2, 2) counts as 4 and qualifies.
    if (pressed_ && (p - pressPos_).manhattanLength() > 3) dragged_ = true;
    // Positions are reported only in None mode and inside the plotting area, so panning and
    // rectangle zoom emit no mouseMoveInChart.
    if (mode_ != MouseMode::None || !plot_->axisRect()->rect().contains(p)) return;
    double x = plot_->xAxis->pixelToCoord(p.x());
    double y = plot_->yAxis->pixelToCoord(p.y());
    lastPos_ = QPointF(x, y);
    emit mouseMoveInChart(x, y);
}

// Releases with no matching press are ignored. A drag ends without a click and reports
// zoomPan(true) only in Pan mode. Otherwise clicked carries the nearest item's index in None mode,
// and -1 in other modes or when no item is found.
void Grafico::onMouseRelease(QPoint p) {
    if (!pressed_) return;
    pressed_ = false;
    bool drag = dragged_ || (p - pressPos_).manhattanLength() > 3;
    if (drag) {
        if (mode_ == MouseMode::Pan) emit zoomPan(true);
        return;
    }
    qint64 n = -1;
    if (mode_ == MouseMode::None) {
        auto i = nearestToLastPosition();
        if (i) n = static_cast<qint64>(*i);
    }
    emit clicked(n);
}

void Grafico::onRectZoom(const QRect& r) {
    // a "rectangle" of a few pixels is a slip of the mouse, not a zoom
    if (r.normalized().width() < 3 || r.normalized().height() < 3) return;
    // Normalizing lets a rectangle dragged up or to the left zoom the same way as one dragged down
    // and right.
    plot_->axisRect()->zoom(QRectF(r.normalized()));
    // Copies both axes' final ranges into the model once the zoom has changed them.
    onRangeChanged();
    // The rectangle zoom is one-shot: the mouse returns to plain mode, and zoomPan(false) tells
    // listeners that a zoom was completed.
    setMouseMode(MouseMode::None);
    plot_->replot();
    emit zoomPan(false);
}

// The current view is stored on the model's stack before any rectangle is drawn. If the stack is
// full, nothing changes and false is returned. The zoom itself happens later, when a rectangle is
// accepted.
bool Grafico::zoomIn() {
    if (!model_.pushView()) return false;
    setMouseMode(MouseMode::ZoomWindow);
    emit zoomStackChanged(zoomDepth());
    return true;
}

// Restores the previous view into the model and replots, so the axes take the restored scales.
// Returns false when the stack is empty.
bool Grafico::zoomOut() {
    if (!model_.popView()) return false;
    replot();
    emit zoomStackChanged(zoomDepth());
    return true;
}

// Renders the plot at its current on-screen size.
QImage Grafico::image() const {
    return plot_->toPixmap(plot_->width(), plot_->height()).toImage();
}

namespace {

// Renames a finished temporary file over the target in one step (an older
// file stays until then); false on failure.
bool porNoLugar(const QString& temporario, const QString& alvo) {
    std::error_code ec;
    // The error-code overload reports failure through ec instead of throwing. QFile::encodeName
    // gives the names in the file system's local encoding.
    std::filesystem::rename(QFile::encodeName(temporario).toStdString(), QFile::encodeName(alvo).toStdString(), ec);
    return !ec;
}

} // namespace

// The format comes from the file suffix, in any letter case, so "a.PNG" is written as PNG. The
// size passed in is used only when both numbers are positive: (800, 0) falls back to the widget's
// width and height. An unknown suffix writes nothing and returns false. BMP and PNG are written
// straight to the target.
bool Grafico::saveImage(const QString& path, int largura, int altura) const {
    const QString ext = QFileInfo(path).suffix().toLower();
    const int w = largura > 0 && altura > 0 ? largura : plot_->width();
    const int h = largura > 0 && altura > 0 ? altura : plot_->height();
    if (ext == "bmp") return plot_->saveBmp(path, w, h);
    if (ext == "png") return plot_->savePng(path, w, h);
    if (ext == "svg") {
        // written beside the target and renamed, so that a failed write
        // leaves no partial file under the final name
        const QString temp = path + ".tmp";
        {
            // The generator lives in its own block, so the file is closed before the existence
            // check and the rename.
            QSvgGenerator svg;
            svg.setFileName(temp);
            svg.setSize(QSize(w, h));
            svg.setViewBox(QRect(0, 0, w, h));
            svg.setResolution(96);
            svg.setTitle(QStringLiteral("Curva Tarvo"));
            QCPPainter painter;
            if (!painter.begin(&svg)) {
                QFile::remove(temp);
                return false;
            }
            plot_->toPainter(&painter, w, h);
            painter.end();
        }
        if (!QFileInfo::exists(temp)) return false;
        if (!porNoLugar(temp, path)) {
            QFile::remove(temp);
            return false;
        }
        return true;
    }
    if (ext == "pdf") {
        const QString temp = path + ".tmp";
        bool ok = false;
        {
            QPdfWriter pdf(temp);
            pdf.setCreator(QStringLiteral("Curva Tarvo"));
            pdf.setResolution(96);
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            // Pixels at 96 dots per inch become points at 72 per inch, so a 960 by 480 plot gives
            // a 720 by 360 point page.
            pdf.setPageSize(QPageSize(QSizeF(w, h) * 72.0 / 96.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
            QCPPainter painter;
            if (painter.begin(&pdf)) {
                const QRect r = painter.viewport();
                // Scales the page's viewport to w by h units, so toPainter draws the plot to fill
                // the page exactly.
                painter.scale(r.width() / double(w), r.height() / double(h));
                plot_->toPainter(&painter, w, h);
                ok = painter.end();
            }
        }
        // The PDF counts as written only if the painter ended cleanly and the temporary file
        // exists; otherwise the temporary file is removed.
        if (!ok || !QFileInfo::exists(temp)) {
            QFile::remove(temp);
            return false;
        }
        if (!porNoLugar(temp, path)) {
            QFile::remove(temp);
            return false;
        }
        return true;
    }
    return false;
}

// Draws the header lines at the top of the page, the first one bold at 12 points and the rest at
// 10. After one blank line of 10 points comes the chart, scaled evenly to fit the width and the
// remaining height. Returns false for a null device, for a painter that cannot start, or when
// ending the painter fails.
bool Grafico::desenharPagina(QPagedPaintDevice* dispositivo, const QStringList& cabecalho) const {
    if (!dispositivo) return false;
    // Drawn at the screen's 96 dots per inch (the page stays vector): the
    // chart's fonts are in points, so at any other resolution they would
    // not keep their size against the chart scaled onto the page.
    if (auto* impressora = dynamic_cast<QPrinter*>(dispositivo)) impressora->setResolution(96);
    else if (auto* pdf = dynamic_cast<QPdfWriter*>(dispositivo)) pdf->setResolution(96);
    QCPPainter painter;
    if (!painter.begin(dispositivo)) return false;
    const QRect pagina = painter.viewport();
    // the title block, in points of the device
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPointSizeF(10);
    int y = 0;
    for (int i = 0; i < cabecalho.size(); ++i) {
        QFont f = fonte;
        if (i == 0) {
            f.setBold(true);
            f.setPointSizeF(12);
        }
        painter.setFont(f);
        painter.setPen(Qt::black);
        const QFontMetrics fm(f, dispositivo);
        const QRect linha(0, y, pagina.width(), fm.height());
        painter.drawText(linha, Qt::AlignLeft | Qt::AlignVCenter, cabecalho[i]);
        // Each header line advances by its height plus a quarter of it as spacing.
        y += fm.height() + fm.height() / 4;
    }
    y += QFontMetrics(fonte, dispositivo).height();
    // the chart under it, at its on-screen proportions, as large as fits
    const int w = std::max(plot_->width(), 100);
    const int h = std::max(plot_->height(), 100);
    // Example: a page 700 by 900 with y = 100 and a 600 by 400 plot gives min(700/600, 800/400) ≈
    // 1.167, so the width decides. If the header fills the page, escala is not positive and the
    // chart is left out.
    const double escala = std::min(pagina.width() / double(w), (pagina.height() - y) / double(h));
    if (escala > 0) {
        painter.save();
        painter.translate(0, y);
        painter.scale(escala, escala);
        plot_->toPainter(&painter, w, h);
        painter.restore();
    }
    return painter.end();
}

// Opens a save dialog with BMP, PNG, SVG and PDF filters and writes the chart with saveImage.
// Returns false on cancel or write failure, and shows an error message for the latter.
bool Grafico::salvarFigura(const QString& titulo) {
    QFileDialog dlg(this, titulo);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList filtros{"Arquivo BMP (*.bmp)", QStringLiteral("Imagem PNG (*.png)"),
                              QStringLiteral("Imagem SVG (*.svg)"), QStringLiteral("Documento PDF (*.pdf)")};
    const QStringList sufixos{"bmp", "png", "svg", "pdf"};
    dlg.setNameFilters(filtros);
    dlg.setDefaultSuffix("bmp");
    // Keeps the dialog's default suffix matched to the filter the user picks.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, filtros, sufixos](const QString& f) {
        const auto i = filtros.indexOf(f);
        if (i >= 0) dlg.setDefaultSuffix(sufixos[i]);
    });
    dlg.selectFile("");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    QString arquivo = dlg.selectedFiles().first();
    // A name without one of the four suffixes gets the selected filter's suffix, or "bmp" if that
    // filter is not found. With the PDF filter, "curva" becomes "curva.pdf", and "curva.txt"
    // becomes "curva.txt.pdf".
    if (!sufixos.contains(QFileInfo(arquivo).suffix().toLower())) {
        const auto i = filtros.indexOf(dlg.selectedNameFilter());
        arquivo += "." + sufixos[std::max<qsizetype>(i, 0)];
    }
    if (!saveImage(arquivo)) {
        mostrarErro(this, "Erro", QString("Não foi possível gravar o arquivo %1").arg(arquivo));
        return false;
    }
    return true;
}

// Copies a render of the plot at its on-screen size, with no confirmation message.
void Grafico::copyToClipboard() const { QApplication::clipboard()->setImage(image()); }

// Copies the pixels of the given widget, which may hold more than the chart, then tells the user
// with a message over that widget.
void Grafico::copiarFigura(QWidget* area) {
    if (!area) return;
    QApplication::clipboard()->setImage(area->grab().toImage());
    mostrarMensagem(area, "", "Figura copiada para área de tranferência");
}

// ------------------------------------------------------------------ ComandosGrafico

ComandosGrafico::ComandosGrafico(Grafico* grafico, QWidget* areaCopia)
    : QObject(grafico), g_(grafico), area_(areaCopia) {
    // Every action is a child of this object, so it lives and dies with it; checkable ones take
    // part in the exclusive groups.
    auto acao = [this](const QString& t, bool checkable = false) {
        auto* a = new QAction(t, this);
        a->setCheckable(checkable);
        return a;
    };
    // The four grid choices form an exclusive group, so exactly one stays checked.
    auto* grades = new QActionGroup(this);
    om_LinhasSolidas = acao("Linhas &sólidas", true);
    om_LinhasTracejadas = acao("Linhas &tracejadas", true);
    om_Pontos = acao("&Pontos", true);
    om_SemLinhas = acao("&Sem linhas", true);
    for (QAction* a : {om_LinhasSolidas, om_LinhasTracejadas, om_Pontos, om_SemLinhas})
        grades->addAction(a);
    connect(om_LinhasSolidas, &QAction::triggered, this, [this] { om_LinhasSolidasClick(); });
    connect(om_LinhasTracejadas, &QAction::triggered, this, [this] { om_LinhasTracejadasClick(); });
    connect(om_Pontos, &QAction::triggered, this, [this] { om_PontosClick(); });
    connect(om_SemLinhas, &QAction::triggered, this, [this] { om_SemLinhasClick(); });

    om_ZoomIn = acao("Zoom &In");
    om_ZoomOut = acao("Zoom &Out");
    connect(om_ZoomIn, &QAction::triggered, this, [this] { om_ZoomInClick(); });
    connect(om_ZoomOut, &QAction::triggered, this, [this] { om_ZoomOutClick(); });
    // Takes over the chart's popup zoom actions, so the popup and the Zoom menu run the same
    // handlers and keep their enabled states in step.
    g_->setManagePopupStates(false);
    connect(g_->popupZoomIn(), &QAction::triggered, this, [this] { om_ZoomInClick(); });
    connect(g_->popupZoomOut(), &QAction::triggered, this, [this] { om_ZoomOutClick(); });
    // Completed pans and rectangle zooms come back through zoomPan.
    connect(g_, &Grafico::zoomPan, this, [this](bool wasPan) { GraficoZoomPan(wasPan); });

    auto* eixoY = new QActionGroup(this);
    om_LinearY = acao("&Decimal", true);
    om_logY = acao("&Logarítmico", true);
    eixoY->addAction(om_LinearY);
    eixoY->addAction(om_logY);
    auto* eixoX = new QActionGroup(this);
    om_linearX = acao("&Decimal", true);
    om_logX = acao("&Logarítmico", true);
    eixoX->addAction(om_linearX);
    eixoX->addAction(om_logX);
    connect(om_LinearY, &QAction::triggered, this, [this] { om_LinearYClick(); });
    connect(om_logY, &QAction::triggered, this, [this] { om_logYClick(); });
    connect(om_linearX, &QAction::triggered, this, [this] { om_linearXClick(); });
    connect(om_logX, &QAction::triggered, this, [this] { om_logXClick(); });

    // The auxiliary-axis actions start hidden with no text; atualizarAuxiliares shows and names
    // them from the model.
    for (auto& a : om_Auxiliares) {
        a = acao("");
        a->setVisible(false);
    }
    Criarnovoeixo1 = acao("Criar novo eixo");
    connect(Criarnovoeixo1, &QAction::triggered, this, [this] { Criarnovoeixo1Click(); });

    mnuPan = acao("Pan", true);
    connect(mnuPan, &QAction::triggered, this, [this] {
        g_->setMouseMode(mnuPan->isChecked() ? Grafico::MouseMode::Pan : Grafico::MouseMode::None);
    });
    Cordefundo1 = acao("Cor de fundo");
    connect(Cordefundo1, &QAction::triggered, this, [this] { Cordefundo1Click(); });
    Salvarfigura1 = acao("Copiar figura");
    connect(Salvarfigura1, &QAction::triggered, this, [this] { Salvarfigura1Click(); });

    // Puts the actions and the chart into their starting state before the object is used.
    reiniciar();
}

// Sets the model directly, without replotting: no grid, an empty zoom stack, zoom out disabled,
// pan off, and both axes linear with 0 decimals. The menu handlers later use 2 decimals for linear
// axes.
void ComandosGrafico::reiniciar() {
    om_SemLinhas->setChecked(true);
    g_->model().setGridStyle(views::GridStyle::None);
    g_->clearZoom();
    atualizarZoom();
    om_ZoomOut->setEnabled(false);
    g_->popupZoomOut()->setEnabled(false);
    mnuPan->setChecked(false);
    g_->setMouseMode(Grafico::MouseMode::None);
    om_LinearY->setChecked(true);
    om_linearX->setChecked(true);
    g_->model().setLogX(false);
    g_->model().setLogY(false);
    g_->model().scaleX().setDecimals(0);
    g_->model().scaleY().setDecimals(0);
    atualizarAuxiliares();
}

// Action k is shown when k is within the model's auxiliary-axis count, and takes that axis's
// caption. With a count of 2, only the first two show. om_Auxiliares must hold at least
// MaxAuxiliaryAxes actions, since it is indexed by k - 1.
void ComandosGrafico::atualizarAuxiliares() {
    const auto& m = g_->model();
    for (int k = 1; k <= views::ChartModel::MaxAuxiliaryAxes; ++k) {
        QAction* a = om_Auxiliares[static_cast<std::size_t>(k - 1)];
        bool visivel = k <= m.auxiliaryAxisCount();
        a->setVisible(visivel);
        if (visivel) a->setText(fromUtf8(m.auxiliaryAxisCaption(k)));
        else if (k == 1) a->setText("X = 0, Y = 0");
    }
}

// Each menu holds the shared actions, so menus made for several parents stay checked and enabled
// alike.
QMenu* ComandosGrafico::criarMenuGrades(QWidget* parent) {
    auto* m = new QMenu("&Grades", parent);
    m->addActions({om_LinhasSolidas, om_LinhasTracejadas, om_Pontos, om_SemLinhas});
    return m;
}

QMenu* ComandosGrafico::criarMenuZoom(QWidget* parent) {
    auto* m = new QMenu("&Zoom", parent);
    m->addActions({om_ZoomIn, om_ZoomOut});
    return m;
}

QMenu* ComandosGrafico::criarMenuEixos(QWidget* parent) {
    auto* m = new QMenu("&Eixos", parent);
    auto* cota = m->addMenu("Cota");
    cota->addActions({om_LinearY, om_logY});
    auto* vazao = m->addMenu("Vazão");
    vazao->addActions({om_linearX, om_logX});
    auto* aux = m->addMenu("Traçar auxiliares");
    for (QAction* a : om_Auxiliares) aux->addAction(a);
    aux->addSeparator();
    aux->addAction(Criarnovoeixo1);
    return m;
}

QMenu* ComandosGrafico::criarMenuGrafico(QWidget* parent) {
    auto* m = new QMenu("Gráfico", parent);
    m->addActions({mnuPan, Cordefundo1});
    return m;
}

// Checks the chosen entry, applies the grid style through the chart (which replots), and reports
// the change.
void ComandosGrafico::marcarGrade(QAction* a, views::GridStyle g) {
    a->setChecked(true);
    g_->setGridStyle(g);
    emit alterado();
}

void ComandosGrafico::om_LinhasSolidasClick() { marcarGrade(om_LinhasSolidas, views::GridStyle::Solid); }
void ComandosGrafico::om_LinhasTracejadasClick() {
    marcarGrade(om_LinhasTracejadas, views::GridStyle::Dotted);
}
void ComandosGrafico::om_PontosClick() { marcarGrade(om_Pontos, views::GridStyle::Points); }
void ComandosGrafico::om_SemLinhasClick() { marcarGrade(om_SemLinhas, views::GridStyle::None); }

// Zoom in is enabled in the menu and the popup only while the model's zoom stack can take another
// view.
void ComandosGrafico::atualizarZoom() {
    bool podeEntrar = g_->model().zoomStack().canPush();
    om_ZoomIn->setEnabled(podeEntrar);
    g_->popupZoomIn()->setEnabled(podeEntrar);
}

void ComandosGrafico::om_ZoomInClick() {
    // the view is stored now, whether or not a rectangle is then dragged
    if (!g_->zoomIn()) return;
    atualizarZoom();
}

// Pans change nothing here. A completed rectangle zoom makes zoom out available and leaves the
// mouse in plain mode.
void ComandosGrafico::GraficoZoomPan(bool wasPan) {
    if (wasPan) return;
    om_ZoomOut->setEnabled(true);
    g_->popupZoomOut()->setEnabled(true);
    g_->setMouseMode(Grafico::MouseMode::None);
    emit alterado();
}

// When the last stored view is restored, zoom out is disabled in both the menu and the popup.
void ComandosGrafico::om_ZoomOutClick() {
    if (!g_->zoomOut()) return;
    atualizarZoom();
    if (g_->zoomDepth() == 0) {
        om_ZoomOut->setEnabled(false);
        g_->popupZoomOut()->setEnabled(false);
    }
    emit alterado();
}

// Flips the Pan check by hand and sets the mouse mode to match.
void ComandosGrafico::mnuPanClick() {
    mnuPan->setChecked(!mnuPan->isChecked());
    g_->setMouseMode(mnuPan->isChecked() ? Grafico::MouseMode::Pan : Grafico::MouseMode::None);
}

// A linear axis chosen from the menu gets labels with 2 decimals.
void ComandosGrafico::om_LinearYClick() {
    om_LinearY->setChecked(true);
    g_->setLinearY(2);
    emit alterado();
}

void ComandosGrafico::om_logYClick() {
    om_logY->setChecked(true);
    g_->setLogY();
    emit alterado();
}

void ComandosGrafico::om_linearXClick() {
    om_linearX->setChecked(true);
    g_->setLinearX(2);
    emit alterado();
}

void ComandosGrafico::om_logXClick() {
    om_logX->setChecked(true);
    g_->setLogX();
    emit alterado();
}

// Asks for X and then Y; cancelling either prompt ends with no change and returns false.
bool ComandosGrafico::Criarnovoeixo1Click() {
    if (!g_->model().canAddAuxiliaryAxes()) {
        mostrarMensagem(g_, "Atenção!", "Gráfico já possui o limite de eixos (8)");
        return false;
    }
    auto x = TfrmDigitarNumero::pedir(g_, "Eixo X (cm)", 0, 0);
    if (!x) return false;
    auto y = TfrmDigitarNumero::pedir(g_, "Eixo Y (cm)", 0, 0);
    if (!y) return false;
    return criarEixo(*x, *y);
}

// The limit is checked again because this can be called without the dialog. The marker is removed
// before the axes are added and restored afterwards; then the menu captions and the view are
// refreshed and the change is reported.
bool ComandosGrafico::criarEixo(double x, double y) {
    auto& m = g_->model();
    if (!m.canAddAuxiliaryAxes()) return false;
    m.removeMarker();
    m.addAuxiliaryAxes(x, y);
    m.restoreMarker();
    atualizarAuxiliares();
    g_->replot();
    emit alterado();
    return true;
}

void ComandosGrafico::Cordefundo1Click() {
    // An invalid colour means the dialog was cancelled, and the background is left as it was.
    QColor c = QColorDialog::getColor(g_->backgroundColor(), g_);
    if (!c.isValid()) return;
    g_->setBackgroundColor(c);
    emit alterado();
}

// Copies the given area when there is one, otherwise the chart widget itself.
void ComandosGrafico::Salvarfigura1Click() { Grafico::copiarFigura(area_ ? area_ : g_); }

} // namespace tarvo::ui
