#pragma once
// The chart every analysis window draws on, as plain data: an ordered list of
// drawn items (pen moves, lines, marks, texts, filled areas), the two scales of
// the plotting area, the zoom stack and the auxiliary axis pairs. Items are
// only appended, the last one removed, the items of a layer removed, or the
// whole list cleared; each item keeps the data colour, line width and pen style that were in force when it
// was added and they are drawn in list order, so later items cover earlier
// ones. Filled areas are the exception: they shade a region under everything
// else, so they always sit together at the bottom of the list.
//
// The window side (ui/views/Grafico) draws this model and feeds mouse work
// back into it; everything that can be decided without a screen lives here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvo::views {

// A colour as the tables store it: 0x00BBGGRR (red in the low byte).
using Cor = std::uint32_t;

namespace cores {
constexpr Cor Preto = 0x000000;
constexpr Cor Branco = 0xFFFFFF;
constexpr Cor Vermelho = 0x0000FF;
constexpr Cor Verde = 0x008000;
constexpr Cor Azul = 0xFF0000;
constexpr Cor Amarelo = 0x00FFFF;
constexpr Cor Aqua = 0xFFFF00;
constexpr Cor Marrom = 0x000080; // maroon: the analysis chart's grid
constexpr Cor Prata = 0xC0C0C0;  // silver: grid of the data and profile charts
constexpr Cor Navy = 0x800000;
} // namespace cores

// Converts a colour stored as a double in the tables (e.g. Trecho Cor).
inline Cor corDeValor(double v) {
    return static_cast<Cor>(static_cast<long long>(v)) & 0xFFFFFFu;
}

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot };

// Mark shapes, numbered as the chart's mark styles; all 7 by 7 pixels.
enum MarkType : int {
    MarkCross = 5,     // thin diagonal cross: an ordinary measurement
    MarkDiamond = 15,  // filled diamond: a mandatory point of a segment
    MarkCircle = 24,   // filled circle 7 pixels across: current measurement on the data charts
    MarkBoldCross = 25, // diagonal cross three pixels thick: the current-measurement marker
    MarkOpenCircle = 26 // hollow circle: a row left out of its segment's fit
};
constexpr int MarkSize = 7;

enum class ItemKind { MoveTo, DrawTo, Mark, Text, Fill };

// A vertex of a filled area, in chart units (x, y).
using Vertice = std::array<double, 2>;

struct ChartItem {
    ItemKind kind = ItemKind::MoveTo;
    double x = 0; // horizontal (scale X) value
    double y = 0; // vertical (scale Y) value
    int mark = 0; // mark type, for ItemKind::Mark
    std::string text; // UTF-8, for ItemKind::Text
    Cor color = cores::Preto;
    int lineWidth = 1;
    PenStyle penStyle = PenStyle::Solid;
    bool marker = false; // the current-measurement marker
    int layer = 0;       // items drawn as one overlay (0: the chart's own drawing)
    // ItemKind::Fill: the closed polygon (no x, y of its own) and the opacity
    // of its colour, 0 (invisible) to 255 (opaque). No outline is drawn.
    std::vector<Vertice> polygon;
    int opacity = 255;
};

// Pixel rectangle of the plotting area (the widget gives it; tests make one up).
struct PlotArea {
    double left = 0, top = 0, width = 1, height = 1;
};

// One axis: range, linear or logarithmic, tick marks and their labels.
class TScale {
public:
    static constexpr int AutoDecimals = -1;

    double rangeLow() const { return low_; }
    double rangeHigh() const { return high_; }
    // Sets both ends at once (swapped when given the wrong way round); a span
    // below the minimum range is widened around its centre. A logarithmic scale
    // refuses ends that are not above zero (kept as they were).
    void setRange(double low, double high);
    // Setting one end past the other pushes the other end along, so the range
    // stays valid whatever order the ends are set in.
    void setRangeLow(double v);
    void setRangeHigh(double v);

    bool logarithmic() const { return log_; }
    // Switching to logarithmic with a lower end not above zero needs a positive
    // replacement: `positiveLow` (when > 0), else high/1000.
    void setLogarithmic(bool on, double positiveLow = 0);

    // Decimals of the tick labels; AutoDecimals picks them from the tick step
    // and drops trailing zeros.
    int decimals() const { return decimals_; }
    void setDecimals(int d) { decimals_ = d; }
    double minRange() const { return minRange_; }
    void setMinRange(double r) { minRange_ = r; }
    int minTicks() const { return minTicks_; }
    void setMinTicks(int n) { minTicks_ = n < 2 ? 2 : n; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string c) { caption_ = std::move(c); }

    // Distance between grid lines; 0 = one at every tick mark.
    double gridDistance() const { return grid_; }
    void setGridDistance(double d) { grid_ = d > 0 ? d : 0; }

    // Tick positions inside the range (at least minTicks() when the range allows it).
    std::vector<double> ticks() const;
    // Distance between the first two tick marks (linear scale), 0 when fewer than two.
    double tickDistance() const;
    // Label of a tick value, point as decimal separator.
    std::string label(double v) const;
    // Positions of the grid lines inside the range.
    std::vector<double> gridLines() const;

    // Value -> pixel along an axis of `length` pixels starting at `start`;
    // `upward` for a vertical axis (values grow towards smaller pixels).
    // Nothing for a value a logarithmic scale cannot show (not above zero).
    std::optional<double> toPixel(double v, double start, double length, bool upward) const;
    double fromPixel(double p, double start, double length, bool upward) const;
    // True when a value can be placed on this scale.
    bool representable(double v) const { return !log_ || v > 0; }

private:
    double low_ = 0, high_ = 1;
    bool log_ = false;
    int decimals_ = 0;
    double minRange_ = 1e-10;
    int minTicks_ = 3;
    double grid_ = 0;
    std::string caption_;
};

// A saved view: the four ends of scale 1, in the order they are stored.
struct ZoomView {
    double xLow = 0, yLow = 0, xHigh = 1, yHigh = 1;
};

// Saved views for "Zoom In" / "Zoom Out": up to 100, depth 0..100.
class ZoomStack {
public:
    static constexpr int MaxDepth = 100;
    int depth() const { return static_cast<int>(views_.size()); }
    bool canPush() const { return depth() < MaxDepth; }
    bool canPop() const { return depth() > 0; }
    bool push(const ZoomView& v); // false when full (nothing stored)
    std::optional<ZoomView> pop();
    void clear() { views_.clear(); }

private:
    std::vector<ZoomView> views_;
};

enum class GridStyle { None, Solid, Dotted, Points };

// The chart: item list, pen state, scales, grid, auxiliary axes, zoom stack.
class ChartModel {
public:
    static constexpr int MaxAuxiliaryAxes = 8;
    static constexpr double AuxiliaryExtent = 10000; // auxiliary lines run from -10000 to 10000

    ChartModel();

    // ---- pen state in force for the next items
    void setDataColor(Cor c) { color_ = c & 0xFFFFFFu; }
    Cor dataColor() const { return color_; }
    void setLineWidth(int w) { width_ = w < 1 ? 1 : w; }
    int lineWidth() const { return width_; }
    void setPenStyle(PenStyle s) { style_ = s; }
    PenStyle penStyle() const { return style_; }
    // Layer of the next items (the marker is always on layer 0).
    void setLayer(int layer) { layer_ = layer; }
    int layer() const { return layer_; }

    // ---- items
    void moveTo(double x, double y);
    void drawTo(double x, double y);
    void markAt(double x, double y, int markType);
    void textAt(double x, double y, std::string utf8);
    // A filled polygon in the data colour with `opacity` (clamped to 0..255),
    // placed after the fills already there and before every other item, so
    // that lines and marks stay on top of it whenever it is added. Fewer than
    // three vertices add nothing (false).
    bool fillPolygon(std::vector<Vertice> vertices, int opacity);
    // Removes every filled polygon; the other items keep their order. Returns
    // how many were removed.
    std::size_t removeFills();
    std::size_t fillCount() const;
    void removeLastItem(); // nothing when empty
    // Removes every item of a layer (not 0), keeping the others in order;
    // the number removed.
    std::size_t removeLayer(int layer);
    // Empties the list, the auxiliary axis pairs and the marker; the pen state,
    // scales, grid and zoom stack stay.
    void clear();
    const std::vector<ChartItem>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Counter bumped by every change of the list (lets a view cache its drawing).
    std::uint64_t revision() const { return revision_; }

    // ---- current-measurement marker: a yellow bold cross, always the last item
    // Removes the marker when it is the last item (never any other item).
    bool removeMarker();
    // Removes a marker still at the end, then adds the marker at (x, y) in
    // yellow; the data colour stays yellow afterwards, as for any mark.
    void putMarker(double x, double y);
    // The same with another look, e.g. the red filled circle (type 24) that
    // follows the current measurement on the data charts.
    void putMarker(double x, double y, Cor color, int markType);
    // Puts the marker back where it was last put (after other items were added).
    bool restoreMarker();
    bool hasMarker() const { return !items_.empty() && items_.back().marker; }
    std::optional<std::array<double, 2>> markerPosition() const { return markerPos_; }

    // ---- scales (scale 1: the only one shown)
    TScale& scaleX() { return x_; }
    TScale& scaleY() { return y_; }
    const TScale& scaleX() const { return x_; }
    const TScale& scaleY() const { return y_; }
    ZoomView view() const { return {x_.rangeLow(), y_.rangeLow(), x_.rangeHigh(), y_.rangeHigh()}; }
    void setView(const ZoomView& v);
    // Makes an axis linear or logarithmic; going logarithmic with a range that
    // reaches zero or below starts the range at the lowest positive value drawn.
    void setLogX(bool on);
    void setLogY(bool on);

    // Bounds of every item's coordinates, filled areas left out (nothing when
    // the list has no other item);
    // `positiveOnly` considers only values above zero on each axis.
    struct Bounds {
        double xMin, xMax, yMin, yMax;
    };
    std::optional<Bounds> bounds(bool positiveOnly = false) const;
    // Fits both scales to the items: the exact extent plus `marginFraction` of
    // the span on each side (a zero span gets a unit around the value).
    void fitToData(double marginFraction = 0);

    // ---- grid
    GridStyle gridStyle() const { return grid_; }
    void setGridStyle(GridStyle g) { grid_ = g; }
    Cor gridColor() const { return gridColor_; }
    void setGridColor(Cor c) { gridColor_ = c & 0xFFFFFFu; }

    // ---- auxiliary axis pairs: a vertical line at x and a horizontal line at
    // y, black, dash-dot-dot, from -10000 to 10000; the pen stays dash-dot-dot.
    int auxiliaryAxisCount() const { return static_cast<int>(aux_.size()); }
    const std::vector<std::array<double, 2>>& auxiliaryAxes() const { return aux_; }
    bool canAddAuxiliaryAxes() const { return auxiliaryAxisCount() < MaxAuxiliaryAxes; }
    // Draws the pair (the marker is not touched: remove it first and put it
    // back after); false and nothing drawn when eight pairs exist.
    bool addAuxiliaryAxes(double x, double y);
    // Caption of pair k (1-based) for the "Traçar auxiliares" menu: "X = 0, Y = 0".
    std::string auxiliaryAxisCaption(int k) const;

    // ---- zoom stack of this chart
    ZoomStack& zoomStack() { return zoom_; }
    const ZoomStack& zoomStack() const { return zoom_; }
    // Stores the current view (false when the stack is full).
    bool pushView() { return zoom_.push(view()); }
    // Restores the last stored view (false when the stack is empty).
    bool popView();

    // ---- geometry
    // Pixel position of a value pair; nothing when a logarithmic scale cannot show it.
    std::optional<std::array<double, 2>> toPixel(const PlotArea& a, double x, double y) const;
    std::array<double, 2> fromPixel(const PlotArea& a, double px, double py) const;
    // Index of the item (of any kind but a filled area) nearest in pixels to
    // the pixel point; the first in list order on a tie; nothing when no item
    // can be placed.
    std::optional<std::size_t> nearestItem(const PlotArea& a, double px, double py) const;
    // Same, from a point in chart units (the last mouse position).
    std::optional<std::size_t> nearestItemToValue(const PlotArea& a, double x, double y) const;

private:
    void add(ChartItem it);

    std::vector<ChartItem> items_;
    std::uint64_t revision_ = 0;
    Cor color_ = cores::Preto;
    int width_ = 1;
    PenStyle style_ = PenStyle::Solid;
    int layer_ = 0;
    TScale x_, y_;
    GridStyle grid_ = GridStyle::None;
    Cor gridColor_ = cores::Marrom;
    std::vector<std::array<double, 2>> aux_;
    ZoomStack zoom_;
    std::optional<std::array<double, 2>> markerPos_;
    std::pair<Cor, int> markerLook_{cores::Amarelo, MarkBoldCross};
};

// Clips the segment (x0,y0)-(x1,y1) to the box [xl,xh]x[yl,yh]; false when
// nothing of it lies inside. Used to draw lines that reach far outside the
// view (auxiliary axes) or below zero on a logarithmic scale.
bool clipSegment(double& x0, double& y0, double& x1, double& y1, double xl, double xh, double yl,
                 double yh);

// The measurement chart's range for one axis: min - 3% .. max + 3% of the span,
// except that a lower end that would not be above zero while the minimum is,
// starts at exactly 0.01.
std::array<double, 2> faixaComMargem(double minimo, double maximo);

// "0.00"-style text of a chart click coordinate: fixed, 2 decimals, at most 7
// significant digits, cut to 10 characters; used to match a clicked item with
// a measurement.
std::string textoCoordenada(double v);

} // namespace tarvo::views
