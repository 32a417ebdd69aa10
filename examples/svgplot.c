/* SVG line plots: a frame with ticks at 1, 2 or 5 times a power of ten, grid lines, axis
 * labels, the curves as polylines and a legend. */
#include "svgplot.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

enum { kWidth = 900, kHeight = 540, kLeft = 80, kRight = 20, kTop = 44, kBottom = 82 };

/* A tick spacing of 1, 2 or 5 times a power of ten giving about `wanted` intervals. */
static double tickStep(double span, int wanted) {
    const double raw = span / wanted, power = pow(10.0, floor(log10(raw)));
    const double scaled = raw / power;
    return power * (scaled < 1.5 ? 1.0 : scaled < 3.5 ? 2.0 : scaled < 7.5 ? 5.0 : 10.0);
}

static double clip(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

static double toX(const PlotAxes* a, double x) {
    return kLeft + (clip(x, a->xMin, a->xMax) - a->xMin) / (a->xMax - a->xMin) * (kWidth - kLeft - kRight);
}
static double toY(const PlotAxes* a, double y) {
    return kHeight - kBottom -
           (clip(y, a->yMin, a->yMax) - a->yMin) / (a->yMax - a->yMin) * (kHeight - kTop - kBottom);
}

static void drawTicks(FILE* f, const PlotAxes* a) {
    const double xStep = tickStep(a->xMax - a->xMin, 8), yStep = tickStep(a->yMax - a->yMin, 6);
    double v;
    for (v = ceil(a->xMin / xStep) * xStep; v <= a->xMax + xStep * 1e-9; v += xStep) {
        const double x = toX(a, v);
        fprintf(f, "<line x1='%.1f' y1='%d' x2='%.1f' y2='%d' stroke='#dddddd'/>\n", x, kTop, x,
                kHeight - kBottom);
        fprintf(f, "<text x='%.1f' y='%d' text-anchor='middle'>%g</text>\n", x, kHeight - kBottom + 18,
                fabs(v) < xStep * 1e-9 ? 0.0 : v);
    }
    for (v = ceil(a->yMin / yStep) * yStep; v <= a->yMax + yStep * 1e-9; v += yStep) {
        const double y = toY(a, v);
        fprintf(f, "<line x1='%d' y1='%.1f' x2='%d' y2='%.1f' stroke='#dddddd'/>\n", kLeft, y,
                kWidth - kRight, y);
        fprintf(f, "<text x='%d' y='%.1f' text-anchor='end'>%g</text>\n", kLeft - 6, y + 4,
                fabs(v) < yStep * 1e-9 ? 0.0 : v);
    }
}

static void drawSeries(FILE* f, const PlotAxes* a, const PlotSeries* s) {
    int i;
    if (s->markers) {
        for (i = 0; i < s->n; ++i) {
            fprintf(f, "<circle cx='%.1f' cy='%.1f' r='4' fill='%s'/>\n", toX(a, s->x[i]), toY(a, s->y[i]),
                    s->color);
            fprintf(f, "<text x='%.1f' y='%.1f' fill='%s'>%.0f Hz</text>\n", toX(a, s->x[i]) + 7,
                    toY(a, s->y[i]) - 6, s->color, s->x[i]);
        }
        return;
    }
    fprintf(f, "<polyline fill='none' stroke='%s' stroke-width='1.5'%s points='", s->color,
            s->dashed ? " stroke-dasharray='6 4'" : "");
    for (i = 0; i < s->n; ++i) fprintf(f, "%.1f,%.1f ", toX(a, s->x[i]), toY(a, s->y[i]));
    fprintf(f, "'/>\n");
}

/* One row under the plot: a sample of each curve's line or marker, then its label. */
static void drawLegend(FILE* f, const PlotSeries* series, int count) {
    int i, x = kLeft;
    const int y = kHeight - 12;
    for (i = 0; i < count; ++i) {
        if (series[i].markers)
            fprintf(f, "<circle cx='%d' cy='%d' r='4' fill='%s'/>\n", x + 15, y - 4, series[i].color);
        else
            fprintf(f, "<line x1='%d' y1='%d' x2='%d' y2='%d' stroke='%s' stroke-width='2'%s/>\n", x, y - 4,
                    x + 30, y - 4, series[i].color, series[i].dashed ? " stroke-dasharray='6 4'" : "");
        fprintf(f, "<text x='%d' y='%d'>%s</text>\n", x + 38, y, series[i].label);
        x += 38 + 7 * (int)strlen(series[i].label) + 30; /* about 7 pixels per character */
    }
}

int svgPlot(const char* path, const PlotAxes* a, const PlotSeries* series, int count) {
    int i;
    FILE* f = fopen(path, "w");
    if (!f) {
        fprintf(stderr, "%s: cannot create\n", path);
        return -1;
    }
    fprintf(f,
            "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 %d %d' "
            "font-family='sans-serif' font-size='13'>\n",
            kWidth, kHeight, kWidth, kHeight);
    fprintf(f, "<rect width='100%%' height='100%%' fill='white'/>\n");
    fprintf(f, "<text x='%d' y='26' text-anchor='middle' font-size='16'>%s</text>\n", kWidth / 2, a->title);
    drawTicks(f, a);
    for (i = 0; i < count; ++i) drawSeries(f, a, &series[i]);
    fprintf(f, "<rect x='%d' y='%d' width='%d' height='%d' fill='none' stroke='black'/>\n", kLeft, kTop,
            kWidth - kLeft - kRight, kHeight - kTop - kBottom);
    drawLegend(f, series, count);
    fprintf(f, "<text x='%d' y='%d' text-anchor='middle'>%s</text>\n", (kLeft + kWidth - kRight) / 2,
            kHeight - kBottom + 44, a->xLabel);
    fprintf(f, "<text transform='translate(22 %d) rotate(-90)' text-anchor='middle'>%s</text>\n",
            (kTop + kHeight - kBottom) / 2, a->yLabel);
    fprintf(f, "</svg>\n");
    if (fclose(f) != 0) {
        fprintf(stderr, "%s: cannot write\n", path);
        return -1;
    }
    return 0;
}
