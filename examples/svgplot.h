/* A line plot with labelled axes and a legend, written as an SVG file, for the examples. */
#ifndef EXAMPLES_SVGPLOT_H
#define EXAMPLES_SVGPLOT_H

/* One curve: n points (x[i], y[i]); values outside the axis range are clipped to it. With
 * `markers` set the points are drawn as dots with their x value written beside them. */
typedef struct PlotSeries {
    const double* x;
    const double* y;
    int n;
    const char* color; /* an SVG colour, e.g. "#1f5fa8" */
    const char* label; /* legend text */
    int dashed;
    int markers;
} PlotSeries;

typedef struct PlotAxes {
    const char* title;
    const char* xLabel;
    const char* yLabel;
    double xMin, xMax, yMin, yMax;
} PlotAxes;

/* Writes the plot to `path`. Returns 0 on success; on failure prints why and returns -1. */
int svgPlot(const char* path, const PlotAxes* axes, const PlotSeries* series, int count);

#endif
