/*
 * Keeps the analysis chart as plain data: TScale maps values to pixels and back and chooses tick,
 * label and grid positions from a 1-2-5 step series, or from decades on a logarithmic scale.
 * ChartModel holds the ordered item list; every append goes through add, which stamps the current
 * pen state and layer and bumps the revision counter that views compare to decide on redrawing.
 * Fills are inserted in a run at the head of the list, while the marker is appended last, so
 * removeMarker only has to pop. The zoom stack saves views that setView restores through each
 * scale's setRange. Free helpers clip segments to a box, widen an axis range by a margin and
 * format click coordinates.
 */
#include "views/chartmodel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/numtext.h"

namespace tarvo::views {

namespace {

// Largest of 1, 2, 5 x 10^k not above `v` (v > 0).
double niceBelow(double v) {
    double e = std::floor(std::log10(v));
    double base = std::pow(10.0, e);
    double f = v / base;
    // The leading digit picks the 1-2-5 member: v = 37 gives base 10, f = 3.7, so n = 2 and the
    // result is 20.
    double n = f >= 5 ? 5 : f >= 2 ? 2 : 1;
    return n * base;
}

// Next smaller step of the 1-2-5 series.
double smallerStep(double step) {
    // The 1e-9 keeps an exact power such as 1000 in its own decade when log10 rounds just below 3.
    double e = std::floor(std::log10(step) + 1e-9);
    double base = std::pow(10.0, e);
    // Rounding to a whole leading digit absorbs float error, so a step of 0.2 yields f = 2 and
    // returns 0.1, and 1 returns 0.5.
    double f = std::round(step / base);
    if (f >= 5) return 2 * base;
    if (f >= 2) return base;
    return 0.5 * base;
}

// Counts the multiples of step inside [low, high]; the tolerance, in units of the step, keeps
// multiples sitting on either end. Example: 0..1 with step 0.2 gives a = 0, b = 5, so 6.
long long tickCount(double low, double high, double step) {
    double a = std::ceil(low / step - 1e-9);
    double b = std::floor(high / step + 1e-9);
    return static_cast<long long>(b - a) + 1;
}

std::vector<double> multiples(double low, double high, double step, std::size_t cap) {
    std::vector<double> out;
    // A zero, negative or NaN step and non-finite ends give an empty list instead of an endless
    // loop.
    if (!(step > 0) || !std::isfinite(low) || !std::isfinite(high)) return out;
    double a = std::ceil(low / step - 1e-9);
    double b = std::floor(high / step + 1e-9);
    // More than `cap` multiples also give an empty list, which callers can tell apart from "none
    // in range" with tickCount.
    if (b - a + 1 > static_cast<double>(cap)) return out;
    for (double k = a; k <= b; k += 1) {
        double v = k * step;
        // Values within a billionth of a step of zero become a plain 0, so a label never reads
        // "-0".
        if (std::fabs(v) < step * 1e-9) v = 0;
        out.push_back(v);
    }
    return out;
}

std::string stripZeros(std::string s) {
    // Only text with a decimal point is trimmed, so "100" keeps its zeros while "2.500" becomes
    // "2.5" and "3.000" becomes "3".
    if (s.find('.') == std::string::npos) return s;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A negative value that rounded to zero, such as "-0.000", is left as "-0" by the trimming and
    // is written as "0".
    if (s == "-0") s = "0";
    return s;
}

// Decimals are minus the step's decade exponent: a step of 0.05 gives 2, and any step of 1 or
// more, or a non-positive or NaN step, gives 0.
int decimalsForStep(double step) {
    if (!(step > 0)) return 0;
    double e = std::floor(std::log10(step) + 1e-9);
    return e >= 0 ? 0 : static_cast<int>(-e);
}

} // namespace

// ------------------------------------------------------------------ TScale

void TScale::setRange(double low, double high) {
    // Non-finite ends are ignored and the previous range stays.
    if (!std::isfinite(low) || !std::isfinite(high)) return;
    if (low > high) std::swap(low, high);
    if (log_) {
        // A logarithmic range needs a positive top; a low end at or below zero then becomes
        // high/1000, e.g. 0.05 for a high of 50.
        if (high <= 0) return;
        if (low <= 0) low = high / 1000;
    }
    // A negative minimum range counts as none.
    double minR = minRange_ > 0 ? minRange_ : 0;
    // A span below the minimum is widened around its centre: 5..5 with a minimum of 2 becomes
    // 4..6.
    if (high - low < minR) {
        double c = (low + high) / 2;
        low = c - minR / 2;
        high = c + minR / 2;
        // Widening around the centre can reach zero or below on a log scale, so the range then
        // starts at the centre instead.
        if (log_ && low <= 0) {
            low = c;
            high = c + minR;
        }
    }
    // With a zero minimum range the ends can still be equal; a tiny relative nudge keeps the span
    // non-zero, because toPixel divides by it.
    if (high == low) high = low + std::max(std::fabs(low) * 1e-12, 1e-300);
    low_ = low;
    high_ = high;
}

void TScale::setRangeLow(double v) {
    if (!std::isfinite(v) || (log_ && v <= 0)) return;
    double span = high_ - low_;
    // A low end at or past the high end keeps the old span (or the minimum range, if larger) above
    // it: 0..10 with a new low of 12 gives 12..22.
    if (v >= high_) setRange(v, v + std::max(span, minRange_));
    else setRange(v, high_);
}

void TScale::setRangeHigh(double v) {
    if (!std::isfinite(v) || (log_ && v <= 0)) return;
    double span = high_ - low_;
    if (v <= low_) {
        double lo = v - std::max(span, minRange_);
        // On a log scale the pushed low end may fall to zero or below, so it becomes v/1000
        // instead.
        if (log_ && lo <= 0) lo = v / 1000;
        setRange(lo, v);
    } else {
        setRange(low_, v);
    }
}

void TScale::setLogarithmic(bool on, double positiveLow) {
    // Re-selecting the current mode returns at once and leaves the range as it is.
    if (on == log_) return;
    if (on) {
        double hi = high_ > 0 ? high_ : 10;
        double lo = low_;
        // The caller's positive low is used only when it is below the top; otherwise the range
        // starts three decades below it.
        if (lo <= 0) lo = (positiveLow > 0 && positiveLow < hi) ? positiveLow : hi / 1000;
        log_ = true;
        setRange(lo, hi);
    } else {
        // Turning logarithmic off keeps the range exactly as it was.
        log_ = false;
    }
}

std::vector<double> TScale::ticks() const {
    // The cap bounds the tick list on very wide ranges.
    const std::size_t cap = 1000;
    int want = std::max(minTicks_, 2);
    if (log_ && low_ > 0) {
        double a = std::floor(std::log10(low_) - 1e-9);
        double b = std::ceil(std::log10(high_) + 1e-9);
        auto collect = [&](std::initializer_list<double> factors, int every) {
            std::vector<double> out;
            for (double e = a; e <= b; e += every) {
                double base = std::pow(10.0, e);
                for (double f : factors) {
                    double v = f * base;
                    // The relative tolerance keeps powers that rounding puts a hair outside either
                    // end.
                    if (v >= low_ * (1 - 1e-12) && v <= high_ * (1 + 1e-12)) out.push_back(v);
                }
                if (out.size() > cap) break;
            }
            return out;
        };
        int decades = static_cast<int>(b - a);
        // Past 20 decades only every second decade (or more) is ticked; 25 decades give every = 2.
        int every = std::max(1, decades / 10);
        // Tries decades only, then 1-2-5, then every digit, and returns the first list that
        // reaches the wanted count; if none does, linear steps are used.
        auto t = collect({1}, every);
        if (static_cast<int>(t.size()) >= want) return t;
        t = collect({1, 2, 5}, 1);
        if (static_cast<int>(t.size()) >= want) return t;
        t = collect({1, 2, 3, 4, 5, 6, 7, 8, 9}, 1);
        if (static_cast<int>(t.size()) >= want) return t;
        // a very narrow logarithmic range: plain steps inside it
    }
    double span = high_ - low_;
    // A zero, NaN or infinite span has only its low end as a tick.
    if (!(span > 0) || !std::isfinite(span)) return {low_};
    // Starts at about five steps over the span and shrinks along the series until enough ticks
    // fit; the guard bounds the loop.
    double step = niceBelow(span / 5);
    for (int guard = 0; guard < 60 && tickCount(low_, high_, step) < want; ++guard)
        step = smallerStep(step);
    // Example: 0..0.99 gives span/5 = 0.198, so the step is 0.1 and there are 10 ticks; 0.2 gives
    // 5, which is still at least 3, so 0.2 is kept.
    while (tickCount(low_, high_, step) > 8) {
        // niceBelow may give up to ~12 ticks; keep the count readable
        double e = std::floor(std::log10(step) + 1e-9);
        double base = std::pow(10.0, e);
        double f = std::round(step / base);
        double bigger = f >= 5 ? 10 * base : f >= 2 ? 5 * base : 2 * base;
        if (tickCount(low_, high_, bigger) < want) break;
        step = bigger;
    }
    return multiples(low_, high_, step, cap);
}

double TScale::tickDistance() const {
    auto t = ticks();
    // On a log scale this is the gap between the first two ticks only.
    if (t.size() < 2) return 0;
    return t[1] - t[0];
}

std::string TScale::label(double v) const {
    if (decimals_ >= 0) {
        std::string s = fixed(v, decimals_);
        // Text made only of '-', '0' and '.', such as "-0.00", is rewritten as an unsigned zero.
        if (s.find_first_not_of("-0.") == std::string::npos) s = fixed(0.0, decimals_);
        return s;
    }
    int d;
    if (log_) {
        // On a log scale each label takes its decimals from its own value, so 0.002 gets 3.
        d = v > 0 ? decimalsForStep(v) : 0;
    } else {
        d = decimalsForStep(tickDistance());
    }
    // Example: tick distance 0.05 gives 2 decimals, so 0.1 is "0.10" and is trimmed to "0.1".
    return stripZeros(fixed(v, std::min(d, 15)));
}

std::vector<double> TScale::gridLines() const {
    // A fixed grid distance applies only to linear scales; log scales always put grid lines at the
    // ticks.
    if (grid_ > 0 && !log_) {
        auto g = multiples(low_, high_, grid_, 1000);
        // An empty list with at most 1000 multiples means no grid line falls in the range; only an
        // over-full list falls back to the ticks.
        if (!g.empty() || tickCount(low_, high_, grid_) <= 1000) return g;
    }
    return ticks();
}

std::optional<double> TScale::toPixel(double v, double start, double length, bool upward) const {
    double f;
    if (log_) {
        if (!(v > 0) || !(low_ > 0)) return std::nullopt;
        // The fraction along a log axis is a ratio of logarithms: 10 on 1..100 gives 0.5.
        f = std::log(v / low_) / std::log(high_ / low_);
    } else {
        f = (v - low_) / (high_ - low_);
    }
    // Upward axes count from the bottom: start 0, length 200 and f = 0.25 give pixel 150.
    return upward ? start + length - f * length : start + f * length;
}

double TScale::fromPixel(double p, double start, double length, bool upward) const {
    // Inverts toPixel; a log scale interpolates geometrically between its ends.
    double f = upward ? (start + length - p) / length : (p - start) / length;
    if (log_ && low_ > 0) return low_ * std::pow(high_ / low_, f);
    return low_ + f * (high_ - low_);
}

// ------------------------------------------------------------------ ZoomStack

bool ZoomStack::push(const ZoomView& v) {
    // A full stack stays unchanged.
    if (!canPush()) return false;
    views_.push_back(v);
    return true;
}

std::optional<ZoomView> ZoomStack::pop() {
    if (views_.empty()) return std::nullopt;
    ZoomView v = views_.back();
    views_.pop_back();
    return v;
}

// ------------------------------------------------------------------ ChartModel

ChartModel::ChartModel() {
    x_.setRange(0, 1);
    y_.setRange(0, 1);
}

void ChartModel::add(ChartItem it) {
    it.color = color_;
    it.lineWidth = width_;
    it.penStyle = style_;
    // The marker is forced onto layer 0, so removeLayer never takes it.
    it.layer = it.marker ? 0 : layer_;
    items_.push_back(std::move(it));
    ++revision_;
}

void ChartModel::moveTo(double x, double y) {
    ChartItem it;
    it.kind = ItemKind::MoveTo;
    it.x = x;
    it.y = y;
    add(std::move(it));
}

void ChartModel::drawTo(double x, double y) {
    ChartItem it;
    it.kind = ItemKind::DrawTo;
    it.x = x;
    it.y = y;
    add(std::move(it));
}

void ChartModel::markAt(double x, double y, int markType) {
    ChartItem it;
    it.kind = ItemKind::Mark;
    it.x = x;
    it.y = y;
    it.mark = markType;
    add(std::move(it));
}

void ChartModel::textAt(double x, double y, std::string utf8) {
    ChartItem it;
    it.kind = ItemKind::Text;
    it.x = x;
    it.y = y;
    it.text = std::move(utf8);
    add(std::move(it));
}

bool ChartModel::fillPolygon(std::vector<Vertice> vertices, int opacity) {
    if (vertices.size() < 3) return false;
    ChartItem it;
    it.kind = ItemKind::Fill;
    // A fill has no point of its own; bounds and nearestItem skip fills by kind.
    it.x = it.y = std::numeric_limits<double>::quiet_NaN();
    it.polygon = std::move(vertices);
    it.opacity = std::clamp(opacity, 0, 255);
    // Fills bypass add, so the pen state is copied here; their layer stays 0, so removeLayer
    // leaves them.
    it.color = color_;
    it.lineWidth = width_;
    it.penStyle = style_;
    // after the fills at the bottom of the list, before anything else
    auto pos = std::find_if(items_.begin(), items_.end(),
                            [](const ChartItem& i) { return i.kind != ItemKind::Fill; });
    // Inserting before the first non-fill item puts the new fill after the existing ones.
    items_.insert(pos, std::move(it));
    ++revision_;
    return true;
}

std::size_t ChartModel::removeFills() {
    auto n = std::erase_if(items_, [](const ChartItem& i) { return i.kind == ItemKind::Fill; });
    // The revision only moves when something was removed.
    if (n > 0) ++revision_;
    return n;
}

std::size_t ChartModel::fillCount() const {
    return static_cast<std::size_t>(std::count_if(
        items_.begin(), items_.end(), [](const ChartItem& i) { return i.kind == ItemKind::Fill; }));
}

void ChartModel::removeLastItem() {
    if (items_.empty()) return;
    items_.pop_back();
    ++revision_;
}

std::size_t ChartModel::removeLayer(int layer) {
    // Layer 0 holds the chart's own drawing and is never removed.
    if (layer == 0) return 0;
    const auto antes = items_.size();
    std::erase_if(items_, [layer](const ChartItem& it) { return it.layer == layer; });
    const auto removidos = antes - items_.size();
    if (removidos) ++revision_;
    return removidos;
}

void ChartModel::clear() {
    items_.clear();
    aux_.clear();
    markerPos_.reset();
    markerLook_ = {cores::Amarelo, MarkBoldCross};
    ++revision_;
}

bool ChartModel::removeMarker() {
    if (!hasMarker()) return false;
    // hasMarker has checked that the last item is the marker, so popping takes nothing else.
    items_.pop_back();
    ++revision_;
    return true;
}

void ChartModel::putMarker(double x, double y) { putMarker(x, y, cores::Amarelo, MarkBoldCross); }

void ChartModel::putMarker(double x, double y, Cor color, int markType) {
    // Only a marker that is still the last item is replaced; one already covered by later items
    // stays.
    removeMarker();
    // The colour goes through the pen state so add stamps it, and it stays the data colour
    // afterwards.
    setDataColor(color);
    ChartItem it;
    it.kind = ItemKind::Mark;
    it.x = x;
    it.y = y;
    it.mark = markType;
    it.marker = true;
    add(std::move(it));
    // Remembered for restoreMarker; clear forgets both position and look.
    markerPos_ = std::array<double, 2>{x, y};
    markerLook_ = {color, markType};
}

bool ChartModel::restoreMarker() {
    if (!markerPos_) return false;
    auto p = *markerPos_;
    putMarker(p[0], p[1], markerLook_.first, markerLook_.second);
    return true;
}

void ChartModel::setView(const ZoomView& v) {
    x_.setRange(v.xLow, v.xHigh);
    y_.setRange(v.yLow, v.yHigh);
}

void ChartModel::setLogX(bool on) {
    // The lowest positive x drawn replaces a low end at or below zero: items at -2, 0.5 and 8 give
    // 0.5.
    auto b = bounds(true);
    x_.setLogarithmic(on, b ? b->xMin : 0);
}

void ChartModel::setLogY(bool on) {
    auto b = bounds(true);
    y_.setLogarithmic(on, b ? b->yMin : 0);
}

std::optional<ChartModel::Bounds> ChartModel::bounds(bool positiveOnly) const {
    const double inf = std::numeric_limits<double>::infinity();
    Bounds b{inf, -inf, inf, -inf};
    for (const auto& it : items_) {
        if (it.kind == ItemKind::Fill) continue;
        if (std::isfinite(it.x) && (!positiveOnly || it.x > 0)) {
            b.xMin = std::min(b.xMin, it.x);
            b.xMax = std::max(b.xMax, it.x);
        }
        if (std::isfinite(it.y) && (!positiveOnly || it.y > 0)) {
            b.yMin = std::min(b.yMin, it.y);
            b.yMax = std::max(b.yMax, it.y);
        }
    }
    // Nothing when either axis has no qualifying value, even if the other has some.
    if (b.xMin > b.xMax || b.yMin > b.yMax) return std::nullopt;
    return b;
}

void ChartModel::fitToData(double marginFraction) {
    auto b = bounds(false);
    if (!b) return;
    auto fit = [&](TScale& s, double lo, double hi, bool isX) {
        if (s.logarithmic()) {
            auto p = bounds(true);
            if (!p) return;
            lo = isX ? p->xMin : p->yMin;
            hi = isX ? p->xMax : p->yMax;
            // A single positive value gets one decade each side: 5 gives 0.5..50.
            if (hi == lo) {
                s.setRange(lo / 10, hi * 10);
                return;
            }
            // On a log scale the margin is a ratio: 1..100 with 0.1 gives a factor of about 1.585,
            // so about 0.63..158.5.
            double f = std::pow(hi / lo, marginFraction);
            s.setRange(lo / f, hi * f);
            return;
        }
        double span = hi - lo;
        if (span == 0) {
            s.setRange(lo - 1, hi + 1);
            return;
        }
        // Example: 0..10 with a margin of 0.05 gives -0.5..10.5.
        s.setRange(lo - marginFraction * span, hi + marginFraction * span);
    };
    fit(x_, b->xMin, b->xMax, true);
    fit(y_, b->yMin, b->yMax, false);
}

bool ChartModel::addAuxiliaryAxes(double x, double y) {
    if (!canAddAuxiliaryAxes()) return false;
    // The pen state changed here stays for later items; the lines go on the current layer.
    setDataColor(cores::Preto);
    setPenStyle(PenStyle::DashDotDot);
    moveTo(x, -AuxiliaryExtent);
    drawTo(x, AuxiliaryExtent);
    moveTo(-AuxiliaryExtent, y);
    drawTo(AuxiliaryExtent, y);
    aux_.push_back({x, y});
    return true;
}

std::string ChartModel::auxiliaryAxisCaption(int k) const {
    // k is 1-based; any other value gives empty text.
    if (k < 1 || k > auxiliaryAxisCount()) return {};
    const auto& p = aux_[static_cast<std::size_t>(k - 1)];
    // whole numbers, halves rounded away from zero
    return "X = " + fixed(std::round(p[0]), 0) + ", Y = " + fixed(std::round(p[1]), 0);
}

bool ChartModel::popView() {
    auto v = zoom_.pop();
    if (!v) return false;
    setView(*v);
    return true;
}

std::optional<std::array<double, 2>> ChartModel::toPixel(const PlotArea& a, double x,
                                                          double y) const {
    auto px = x_.toPixel(x, a.left, a.width, false);
    auto py = y_.toPixel(y, a.top, a.height, true);
    // Nothing when either coordinate cannot be shown on its scale.
    if (!px || !py) return std::nullopt;
    return std::array<double, 2>{*px, *py};
}

std::array<double, 2> ChartModel::fromPixel(const PlotArea& a, double px, double py) const {
    return {x_.fromPixel(px, a.left, a.width, false), y_.fromPixel(py, a.top, a.height, true)};
}

std::optional<std::size_t> ChartModel::nearestItem(const PlotArea& a, double px,
                                                   double py) const {
    std::optional<std::size_t> best;
    double bestD = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].kind == ItemKind::Fill) continue;
        auto p = toPixel(a, items_[i].x, items_[i].y);
        if (!p) continue;
        double dx = (*p)[0] - px, dy = (*p)[1] - py;
        // Squared distances order the same as distances, so no root is needed.
        double d = dx * dx + dy * dy;
        // The strict comparison keeps the earliest item on a tie.
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

std::optional<std::size_t> ChartModel::nearestItemToValue(const PlotArea& a, double x,
                                                          double y) const {
    auto p = toPixel(a, x, y);
    if (!p) return std::nullopt;
    return nearestItem(a, (*p)[0], (*p)[1]);
}

// ------------------------------------------------------------------ helpers

bool clipSegment(double& x0, double& y0, double& x1, double& y1, double xl, double xh, double yl,
                 double yh) {
    // t0 and t1 bound the kept part as fractions along the segment.
    double t0 = 0, t1 = 1;
    double dx = x1 - x0, dy = y1 - y0;
    auto edge = [&](double p, double q) {
        // A zero p means the segment runs parallel to that edge, kept only if it lies on the inner
        // side (q >= 0).
        if (p == 0) return q >= 0;
        double r = q / p;
        // Negative p enters through the edge and raises t0; positive p leaves and lowers t1;
        // crossing bounds means nothing is inside.
        if (p < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
        return true;
    };
    // Left, right, bottom, top. Example: (-5,0)-(5,0) in [0,10]x[-1,1] raises t0 to 0.5 and gives
    // (0,0)-(5,0).
    if (!edge(-dx, x0 - xl) || !edge(dx, xh - x0) || !edge(-dy, y0 - yl) || !edge(dy, yh - y0))
        return false;
    // Both new ends are computed before x0 and y0 are overwritten, since the far end is measured
    // from the original start.
    double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    double nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

std::array<double, 2> faixaComMargem(double minimo, double maximo) {
    double m = 0.03 * (maximo - minimo);
    // Example: 1..101 gives m = 3, and 1 - 3 is not above zero, so m becomes 0.99 and the range is
    // 0.01..101.99.
    if (!(minimo - m > 0) && minimo > 0) {
        m = minimo - 0.01; // the axis starts at 0.01 (written exactly, not as min - m)
        return {0.01, maximo + m};
    }
    // Otherwise both ends move by 3%: 10..110 gives 7..113.
    return {minimo - m, maximo + m};
}

std::string textoCoordenada(double v) {
    // Non-finite values give empty text.
    if (!std::isfinite(v)) return {};
    std::string s;
    if (std::fabs(v) >= 1e7) {
        char buf[64];
        // Large values are written as scientific text with 7 significant digits.
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
        s.assign(buf, r.ptr);
    } else {
        // round to 7 significant digits first, then write 2 decimals
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
        double rounded = v;
        // The round trip through 7-digit scientific text rounds first: 1234567.89 becomes 1234568
        // and then "1234568.00".
        std::from_chars(buf, r.ptr, rounded);
        s = fixed(rounded, 2);
        if (s == "-0.00") s = "0.00";
    }
    // Longer text is cut to its first 10 characters.
    if (s.size() > 10) s.resize(10);
    return s;
}

} // namespace tarvo::views
