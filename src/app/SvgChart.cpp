#include "app/SvgChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr double kLeft = 90, kRight = 80, kTop = 50, kBottom = 70;
constexpr double kTickRowHeight = 12;

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

struct Range {
    double lo = 0, hi = 1;
};

// The largest value an axis spans, so that 5% of headroom and the tick
// arithmetic stay finite.
constexpr double kLargestAxisValue = 1e300;

// A range with room in it: a single value (or values too close to tell
// apart at their size) gets a span of its own.
Range Widened(Range r) {
    r.lo = std::clamp(r.lo, -kLargestAxisValue, kLargestAxisValue);
    r.hi = std::clamp(r.hi, r.lo, kLargestAxisValue);
    const double least = std::max(1e-9, std::fabs(r.lo) * 1e-9);
    if (r.hi - r.lo < least) r.hi = r.lo + std::max(1.0, std::fabs(r.lo) * 1e-3);
    return r;
}

// A value on an axis of range r: infinities at its ends.
double OnAxis(double v, const Range& r) {
    return std::clamp(v, r.lo, r.hi);
}

Range Extent(const std::vector<SvgChart::Series>& series, SvgChart::Axis axis, bool x) {
    Range r{0, 0};
    bool any = false;
    for (const SvgChart::Series& s : series) {
        if (!x && s.axis != axis) continue;
        for (engine::Vector2 p : s.points) {
            const double v = x ? p.x : p.y;
            // An infinite or undefined value (a tampered balance) sets no
            // scale: it is drawn at the edge of the finite ones.
            if (!std::isfinite(v)) continue;
            if (!any) r = {v, v};
            r.lo = std::min(r.lo, v);
            r.hi = std::max(r.hi, v);
            any = true;
        }
    }
    if (!x) r.lo = std::min(r.lo, 0.0);  // amounts and levels read best from zero
    return Widened(r);
}
}  // namespace

std::vector<double> SvgChart::Ticks(double lo, double hi, int count, double minStep) {
    if (!std::isfinite(lo)) lo = 0.0;
    if (!std::isfinite(hi) || hi > kLargestAxisValue) hi = std::max(lo, kLargestAxisValue);
    if (!(hi > lo) || count < 1) return {lo, lo + std::max(1.0, std::fabs(lo) * 1e-3)};
    const double raw = std::max((hi - lo) / count, std::isfinite(minStep) ? minStep : 0.0);
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * p;
    for (double m : {1.0, 2.0, 5.0})
        if (m * p >= raw - 1e-12) {
            step = m * p;
            break;
        }
    // A step lost in the values' own rounding (a span of 1 at 1e20) cannot
    // be counted in: the two ends are the ticks.
    const double first = std::floor(lo / step + 1e-9) * step;
    if (!(step > 0.0) || !std::isfinite(step) || first + step == first) return {lo, hi};
    // From the tick at or below lo to the first tick at or above hi: at most
    // count + 2 of them, whatever the rounding.
    std::vector<double> out;
    for (int i = 0; i <= count + 2; ++i) {
        const double v = first + step * i;
        out.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
        if (v >= hi - step * 1e-9) break;
    }
    return out;
}

// The size is judged without the sign, which the printed value keeps. %g drops trailing zeros:
// 1500 gives "1.5K" and 2000000 gives "2M".
std::string SvgChart::TickText(double v) {
    char buf[32];
    const double a = std::fabs(v);
    if (a >= 1e6)
        std::snprintf(buf, sizeof buf, "%gM", v / 1e6);
    else if (a >= 1e3)
        std::snprintf(buf, sizeof buf, "%gK", v / 1e3);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Each input character is looked at once, so the ampersands added here are not escaped again.
// Single quotes pass through, so attribute values must stand in double quotes, as they do in
// Render.
std::string SvgChart::Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string SvgChart::Render() const {
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    Range xr = Extent(series, Axis::Left, true);
    for (const Marker& m : markers)
        if (std::isfinite(m.x)) xr.hi = std::max(xr.hi, m.x);
    for (const Band& b : bands)
        if (std::isfinite(b.x1)) xr.hi = std::max(xr.hi, b.x1);
    for (const TickRow& row : tickRows)
        for (double x : row.xs)
            if (std::isfinite(x)) xr.hi = std::max(xr.hi, x);
    xr = Widened(xr);
    Range lr = Extent(series, Axis::Left, false), rr = Extent(series, Axis::Right, false);
    // Room above the highest value so the lines do not run into the frame.
    const std::vector<double> lt = Ticks(lr.lo, lr.hi * 1.05, 6, leftMinStep),
                              rt = Ticks(rr.lo, rr.hi * 1.05, 6, rightMinStep), xt = Ticks(xr.lo, xr.hi, 8);
    // Each axis spans its ticks exactly.
    lr = {lt.front(), lt.back()};
    rr = {rt.front(), rt.back()};
    xr = {xt.front(), xt.back()};
    auto X = [&](double v) { return kLeft + (OnAxis(v, xr) - xr.lo) / (xr.hi - xr.lo) * plotW; };
    auto Y = [&](double v, const Range& r) {
        return kTop + plotH - (OnAxis(v, r) - r.lo) / (r.hi - r.lo) * plotH;
    };

    std::string s;
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
         std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
         std::to_string(kHeight) + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s += "<text x=\"" + Num(kWidth / 2.0) + "\" y=\"28\" text-anchor=\"middle\" font-size=\"17\">" +
         Escape(title) + "</text>\n";
    // Grid and ticks.
    for (double v : xt) {
        s += "<line x1=\"" + Num(X(v)) + "\" y1=\"" + Num(kTop) + "\" x2=\"" + Num(X(v)) + "\" y2=\"" +
             Num(kTop + plotH) + "\" stroke=\"#eee\"/>\n";
        s += "<text x=\"" + Num(X(v)) + "\" y=\"" + Num(kTop + plotH + 18) + "\" text-anchor=\"middle\">" +
             TickText(v) + "</text>\n";
    }
    for (double v : lt) {
        s += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(Y(v, lr)) + "\" x2=\"" + Num(kLeft + plotW) +
             "\" y2=\"" + Num(Y(v, lr)) + "\" stroke=\"#eee\"/>\n";
        s += "<text x=\"" + Num(kLeft - 8) + "\" y=\"" + Num(Y(v, lr) + 4) + "\" text-anchor=\"end\">" +
             TickText(v) + "</text>\n";
    }
    bool anyRight = false;
    for (const Series& se : series) anyRight = anyRight || se.axis == Axis::Right;
    if (anyRight)
        for (double v : rt)
            s += "<text x=\"" + Num(kLeft + plotW + 8) + "\" y=\"" + Num(Y(v, rr) + 4) + "\">" + TickText(v) +
                 "</text>\n";
    // Frame and axis labels.
    s += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(plotW) + "\" height=\"" +
         Num(plotH) + "\" fill=\"none\" stroke=\"#444\"/>\n";
    s += "<text x=\"" + Num(kLeft + plotW / 2) + "\" y=\"" + Num(kHeight - 22) +
         "\" text-anchor=\"middle\">" + Escape(xLabel) + "</text>\n";
    s += "<text transform=\"translate(22," + Num(kTop + plotH / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + Escape(leftLabel) + "</text>\n";
    if (anyRight)
        s += "<text transform=\"translate(" + Num(kWidth - 20) + "," + Num(kTop + plotH / 2) +
             ") rotate(90)\" text-anchor=\"middle\">" + Escape(rightLabel) + "</text>\n";
    // Bands, under the markers and the series.
    for (const Band& b : bands) {
        if (std::isnan(b.x0) || std::isnan(b.x1)) continue;
        const double x0 = X(b.x0), x1 = X(b.x1);
        s += "<rect x=\"" + Num(x0) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(std::max(1.0, x1 - x0)) +
             "\" height=\"" + Num(plotH) + "\" fill=\"#d9d9d9\" fill-opacity=\"0.6\"/>\n";
        s += "<text x=\"" + Num((x0 + x1) / 2) + "\" y=\"" + Num(kTop + plotH - 8) +
             "\" text-anchor=\"middle\" fill=\"#555\">" + Escape(b.label) + "</text>\n";
    }
    // Markers.
    for (size_t i = 0; i < markers.size(); ++i) {
        if (std::isnan(markers[i].x)) continue;
        const double x = X(markers[i].x);
        s += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(kTop) + "\" x2=\"" + Num(x) + "\" y2=\"" +
             Num(kTop + plotH) + "\" stroke=\"#888\" stroke-dasharray=\"4 3\"/>\n";
        s += "<text x=\"" + Num(x + 3) + "\" y=\"" + Num(kTop + 14 + 14.0 * static_cast<double>(i % 4)) +
             "\" fill=\"#555\">" + Escape(markers[i].label) + "</text>\n";
    }
    // Series.
    for (const Series& se : series) {
        const Range& r = se.axis == Axis::Left ? lr : rr;
        std::string pts;
        // An undefined value (NaN) has no place on the chart: the line goes
        // from the point before it to the point after.
        const engine::Vector2* last = nullptr;
        for (const engine::Vector2& p : se.points) {
            if (std::isnan(p.x) || std::isnan(p.y)) continue;
            if (se.stepped && last) pts += Num(X(p.x)) + "," + Num(Y(last->y, r)) + " ";
            pts += Num(X(p.x)) + "," + Num(Y(p.y, r)) + " ";
            last = &p;
        }
        s += "<polyline fill=\"none\" stroke=\"" + Escape(se.color) + "\" stroke-width=\"2\" points=\"" +
             pts + "\"/>\n";
    }
    // Tick rows, the first lowest, each kTickRowHeight tall above the
    // bottom of the plot.
    for (size_t i = 0; i < tickRows.size(); ++i) {
        const TickRow& row = tickRows[i];
        const double y1 = kTop + plotH - 2 - kTickRowHeight * static_cast<double>(i);
        const double y0 = y1 - (kTickRowHeight - 3);
        std::string d;
        for (double x : row.xs) d += "M" + Num(X(x)) + " " + Num(y0) + "V" + Num(y1);
        if (!d.empty())
            s += "<path d=\"" + d + "\" stroke=\"" + Escape(row.color) + "\" stroke-width=\"1.5\"/>\n";
    }
    // Legend, in the top right corner (marker labels run down the left of
    // their lines).
    double ly = kTop + 10;
    for (const Series& se : series) {
        const double lx = kLeft + plotW - 190;
        s += "<rect x=\"" + Num(lx - 6) + "\" y=\"" + Num(ly - 2) +
             "\" width=\"190\" height=\"20\" fill=\"white\" "
             "fill-opacity=\"0.85\"/>\n";
        s += "<line x1=\"" + Num(lx) + "\" y1=\"" + Num(ly + 8) + "\" x2=\"" + Num(lx + 24) + "\" y2=\"" +
             Num(ly + 8) + "\" stroke=\"" + Escape(se.color) + "\" stroke-width=\"3\"/>\n";
        s += "<text x=\"" + Num(lx + 30) + "\" y=\"" + Num(ly + 12) + "\">" + Escape(se.name) +
             (se.axis == Axis::Right ? " (right axis)" : "") + "</text>\n";
        ly += 18;
    }
    for (const TickRow& row : tickRows) {
        if (row.xs.empty()) continue;
        const double lx = kLeft + plotW - 190;
        s += "<rect x=\"" + Num(lx - 6) + "\" y=\"" + Num(ly - 2) +
             "\" width=\"190\" height=\"20\" fill=\"white\" fill-opacity=\"0.85\"/>\n";
        s += "<line x1=\"" + Num(lx + 12) + "\" y1=\"" + Num(ly + 2) + "\" x2=\"" + Num(lx + 12) +
             "\" y2=\"" + Num(ly + 14) + "\" stroke=\"" + Escape(row.color) + "\" stroke-width=\"3\"/>\n";
        s += "<text x=\"" + Num(lx + 30) + "\" y=\"" + Num(ly + 12) + "\">" + Escape(row.name) + " (" +
             std::to_string(row.xs.size()) + ")</text>\n";
        ly += 18;
    }
    s += "</svg>\n";
    return s;
}
