#pragma once
// A small line chart written as SVG text: a time axis, a value axis on each
// side, ticks at round numbers, one or more series, vertical markers with
// labels, shaded spans of time with labels, rows of ticks marking moments
// of a kind, a title and a legend. Enough to
// read a run at a glance.
#include <string>
#include <vector>

#include "engine/runtime/Math.h"

class SvgChart {
public:
    enum class Axis { Left, Right };
    struct Series {
        std::string name;
        std::string color;  // any SVG colour, e.g. "#1f77b4"
        Axis axis = Axis::Left;
        bool stepped = false;                 // hold each value until the next point
        std::vector<engine::Vector2> points;  // x: time, y: value
    };
    struct Marker {
        double x = 0.0;
        std::string label;
    };
    // A span of the time axis, drawn shaded behind the series.
    struct Band {
        double x0 = 0.0, x1 = 0.0;
        std::string label;
    };
    // Moments of one kind (purchases of a kind, say), drawn as short ticks
    // in a row of their own along the bottom of the plot and named in the
    // legend.
    struct TickRow {
        std::string name;
        std::string color;
        std::vector<double> xs;
    };

    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

    std::string title;
    std::string xLabel;
    std::string leftLabel;
    std::string rightLabel;
    // Smallest tick step of each value axis (1 for whole numbers).
    double leftMinStep = 0.0;
    double rightMinStep = 0.0;
    std::vector<Series> series;
    std::vector<Marker> markers;
    std::vector<Band> bands;
    std::vector<TickRow> tickRows;

    std::string Render() const;

    // Tick values at a step of 1, 2 or 5 times a power of ten (about `count`
    // of them, the step no smaller than minStep), from the last at or below
    // lo to the first at or above hi.
    static std::vector<double> Ticks(double lo, double hi, int count, double minStep = 0.0);
    // A tick's text: whole numbers as such, large ones with K and M.
    static std::string TickText(double v);
    static std::string Escape(const std::string& text);
};
