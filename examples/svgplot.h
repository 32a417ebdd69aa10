/* Plots written as SVG files for the examples: line plots with labelled axes and a legend,
 * and heat maps (a spectrogram) with a colour scale. */
#ifndef EXAMPLES_SVGPLOT_H
#define EXAMPLES_SVGPLOT_H

/* One curve: n points (x[i], y[i]); values outside the axis range are clipped to it. With
 * `markers` set the points are drawn as dots, each labelled with its x value; the labels are
 * placed so that no two overlap and none covers a dot, joined to their dot by a line when
 * they had to move away from it. */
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

/* Writes a heat map: values[c * rows + r] is the cell of column c (along x, from xMin to xMax)
 * and row r (along y, row 0 at yMin), coloured from `lo` (dark) to `hi` (bright) and shown as
 * an embedded PNG image, with a colour scale labelled `scaleLabel`. Returns 0, or -1. */
int svgHeatMap(const char* path, const PlotAxes* axes, const float* values, int columns, int rows, double lo,
               double hi, const char* scaleLabel);

/* How wide a label of n characters is taken to be (at the labels' 12 px font size): an
 * upper bound of what a sans-serif font draws, used to keep labels apart. */
#define PLOT_LABEL_CHAR_WIDTH 7.7
#define PLOT_LABEL_HEIGHT 14.0

#endif
