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

Range Extent(const std::vector<SvgChart::Series>& series, SvgChart::Axis axis, bool x) {
    Range r{0, 0};
    bool any = false;
    for (const SvgChart::Series& s : series) {
        if (!x && s.axis != axis) continue;
        for (engine::Vector2 p : s.points) {
            double v = x ? p.x : p.y;
            if (!any) r = {v, v};
            r.lo = std::min(r.lo, v);
            r.hi = std::max(r.hi, v);
            any = true;
        }
    }
    if (!x) r.lo = std::min(r.lo, 0.0);  // amounts and levels read best from zero
    if (r.hi - r.lo < 1e-9) r.hi = r.lo + 1;
    return r;
}
}  // namespace

std::vector<double> SvgChart::Ticks(double lo, double hi, int count, double minStep) {
    if (!(hi > lo) || count < 1) return {lo, lo + 1};
    const double raw = std::max((hi - lo) / count, minStep);
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * p;
    for (double m : {1.0, 2.0, 5.0})
        if (m * p >= raw - 1e-12) {
            step = m * p;
            break;
        }
    // From the tick at or below lo to the first tick at or above hi.
    std::vector<double> out;
    const double first = std::floor(lo / step + 1e-9) * step;
    for (int i = 0;; ++i) {
        const double v = first + step * i;
        out.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
        if (v >= hi - step * 1e-9) break;
    }
    return out;
}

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
    for (const Marker& m : markers) xr.hi = std::max(xr.hi, m.x);
    for (const Band& b : bands) xr.hi = std::max(xr.hi, b.x1);
    for (const TickRow& row : tickRows)
        for (double x : row.xs) xr.hi = std::max(xr.hi, x);
    Range lr = Extent(series, Axis::Left, false), rr = Extent(series, Axis::Right, false);
    // Room above the highest value so the lines do not run into the frame.
    const std::vector<double> lt = Ticks(lr.lo, lr.hi * 1.05, 6, leftMinStep),
                              rt = Ticks(rr.lo, rr.hi * 1.05, 6, rightMinStep), xt = Ticks(xr.lo, xr.hi, 8);
    // Each axis spans its ticks exactly.
    lr = {lt.front(), lt.back()};
    rr = {rt.front(), rt.back()};
    xr = {xt.front(), xt.back()};
    auto X = [&](double v) { return kLeft + (v - xr.lo) / (xr.hi - xr.lo) * plotW; };
    auto Y = [&](double v, const Range& r) { return kTop + plotH - (v - r.lo) / (r.hi - r.lo) * plotH; };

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
        const double x0 = X(b.x0), x1 = X(b.x1);
        s += "<rect x=\"" + Num(x0) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(std::max(1.0, x1 - x0)) +
             "\" height=\"" + Num(plotH) + "\" fill=\"#d9d9d9\" fill-opacity=\"0.6\"/>\n";
        s += "<text x=\"" + Num((x0 + x1) / 2) + "\" y=\"" + Num(kTop + plotH - 8) +
             "\" text-anchor=\"middle\" fill=\"#555\">" + Escape(b.label) + "</text>\n";
    }
    // Markers.
    for (size_t i = 0; i < markers.size(); ++i) {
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
        for (size_t i = 0; i < se.points.size(); ++i) {
            const engine::Vector2 p = se.points[i];
            if (se.stepped && i > 0) pts += Num(X(p.x)) + "," + Num(Y(se.points[i - 1].y, r)) + " ";
            pts += Num(X(p.x)) + "," + Num(Y(p.y, r)) + " ";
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
