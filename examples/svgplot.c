/* SVG plots: a frame with ticks at 1, 2 or 5 times a power of ten, grid lines, axis labels,
 * the curves as polylines, marker labels kept apart, a legend; heat maps as an embedded
 * PNG image (palette colours, stored deflate blocks) with a colour scale. */
#include "svgplot.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kWidth = 900, kHeight = 540, kLeft = 80, kTop = 44, kBottom = 82 };

/* Where the frame lies: a line plot leaves 20 pixels on the right, a heat map room for its
 * colour scale. */
typedef struct Frame {
    const PlotAxes* axes;
    double left, right, top, bottom;
} Frame;

/* A tick spacing of 1, 2 or 5 times a power of ten giving about `wanted` intervals. */
static double tickStep(double span, int wanted) {
    const double raw = span / wanted, power = pow(10.0, floor(log10(raw)));
    const double scaled = raw / power;
    return power * (scaled < 1.5 ? 1.0 : scaled < 3.5 ? 2.0 : scaled < 7.5 ? 5.0 : 10.0);
}

static double clip(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

static double toX(const Frame* f, double x) {
    const PlotAxes* a = f->axes;
    return f->left + (clip(x, a->xMin, a->xMax) - a->xMin) / (a->xMax - a->xMin) * (f->right - f->left);
}
static double toY(const Frame* f, double y) {
    const PlotAxes* a = f->axes;
    return f->bottom - (clip(y, a->yMin, a->yMax) - a->yMin) / (a->yMax - a->yMin) * (f->bottom - f->top);
}

static void drawTicks(FILE* out, const Frame* f, int grid) {
    const PlotAxes* a = f->axes;
    const double xStep = tickStep(a->xMax - a->xMin, 8), yStep = tickStep(a->yMax - a->yMin, 6);
    double v;
    for (v = ceil(a->xMin / xStep) * xStep; v <= a->xMax + xStep * 1e-9; v += xStep) {
        const double x = toX(f, v);
        if (grid)
            fprintf(out, "<line x1='%.1f' y1='%.0f' x2='%.1f' y2='%.0f' stroke='#dddddd'/>\n", x, f->top, x,
                    f->bottom);
        else
            fprintf(out, "<line x1='%.1f' y1='%.0f' x2='%.1f' y2='%.0f' stroke='black'/>\n", x, f->bottom, x,
                    f->bottom + 5);
        fprintf(out, "<text x='%.1f' y='%.0f' text-anchor='middle'>%g</text>\n", x, f->bottom + 18,
                fabs(v) < xStep * 1e-9 ? 0.0 : v);
    }
    for (v = ceil(a->yMin / yStep) * yStep; v <= a->yMax + yStep * 1e-9; v += yStep) {
        const double y = toY(f, v);
        if (grid)
            fprintf(out, "<line x1='%.0f' y1='%.1f' x2='%.0f' y2='%.1f' stroke='#dddddd'/>\n", f->left, y,
                    f->right, y);
        else
            fprintf(out, "<line x1='%.0f' y1='%.1f' x2='%.0f' y2='%.1f' stroke='black'/>\n", f->left - 5, y,
                    f->left, y);
        fprintf(out, "<text x='%.0f' y='%.1f' text-anchor='end'>%g</text>\n", f->left - 6, y + 4,
                fabs(v) < yStep * 1e-9 ? 0.0 : v);
    }
}

typedef struct Box {
    double x0, y0, x1, y1;
} Box;

static int overlaps(const Box* a, const Box* b) {
    return a->x0 < b->x1 && b->x0 < a->x1 && a->y0 < b->y1 && b->y0 < a->y1;
}

/* A label's box for text written at (x, baseline) with the given anchor. */
static Box labelBox(double x, double baseline, double width, int anchorEnd) {
    Box b;
    b.x0 = anchorEnd ? x - width : x, b.x1 = anchorEnd ? x : x + width;
    b.y0 = baseline - PLOT_LABEL_HEIGHT + 3.0, b.y1 = baseline + 3.0;
    return b;
}

/* Places each marker's label at the first free place: beside its dot (upper right, upper
 * left, lower right, lower left), else in rows further above and below, each place inside the
 * frame and clear of every label placed before and every dot. Strongest points come first,
 * so they keep the places next to their dots. A label that finds no place is left out. */
static void drawMarkers(FILE* out, const Frame* f, const PlotSeries* s) {
    Box* taken = malloc((size_t)(2 * s->n + 1) * sizeof(Box));
    int used = 0, i, j;
    if (!taken) return;
    for (i = 0; i < s->n; ++i) {
        const double x = toX(f, s->x[i]), y = toY(f, s->y[i]);
        const Box dot = {x - 5.0, y - 5.0, x + 5.0, y + 5.0};
        fprintf(out, "<circle cx='%.1f' cy='%.1f' r='4' fill='%s'/>\n", x, y, s->color);
        taken[used++] = dot;
    }
    for (i = 0; i < s->n; ++i) {
        const double x = toX(f, s->x[i]), y = toY(f, s->y[i]);
        char text[32];
        double width;
        int step, placed = 0;
        snprintf(text, sizeof text, "%.0f Hz", s->x[i]);
        width = PLOT_LABEL_CHAR_WIDTH * (double)strlen(text);
        for (step = 0; step < 64 && !placed; ++step) {
            /* step 0..3: the corners next to the dot; then alternately up and down one row. */
            const int row = step < 4 ? 0 : (step - 2) / 2, up = step < 4 ? step < 2 : step % 2 == 0;
            const int anchorEnd = step < 4 ? step % 2 == 1 : x + 7.0 + width > f->right;
            const double lx = anchorEnd ? x - 7.0 : x + 7.0;
            const double baseline = up ? y - 7.0 - row * (PLOT_LABEL_HEIGHT + 2.0)
                                       : y + 7.0 + PLOT_LABEL_HEIGHT - 3.0 + row * (PLOT_LABEL_HEIGHT + 2.0);
            const Box box = labelBox(lx, baseline, width, anchorEnd);
            int free = box.x0 >= f->left + 2.0 && box.x1 <= f->right - 2.0 && box.y0 >= f->top + 2.0 &&
                       box.y1 <= f->bottom - 2.0;
            for (j = 0; j < used && free; ++j) free = !overlaps(&box, &taken[j]);
            if (!free) continue;
            if (row > 0)
                fprintf(out,
                        "<line x1='%.1f' y1='%.1f' x2='%.1f' y2='%.1f' stroke='%s' stroke-width='0.8'/>\n", x,
                        y + (up ? -4.0 : 4.0), lx, up ? box.y1 : box.y0, s->color);
            fprintf(out,
                    "<text class='marker-label' x='%.1f' y='%.1f' font-size='12' fill='%s' stroke='white' "
                    "stroke-width='3' paint-order='stroke'%s>%s</text>\n",
                    lx, baseline, s->color, anchorEnd ? " text-anchor='end'" : "", text);
            taken[used++] = box;
            placed = 1;
        }
    }
    free(taken);
}

static void drawSeries(FILE* out, const Frame* f, const PlotSeries* s) {
    int i;
    if (s->markers) {
        drawMarkers(out, f, s);
        return;
    }
    fprintf(out, "<polyline fill='none' stroke='%s' stroke-width='1.5'%s points='", s->color,
            s->dashed ? " stroke-dasharray='6 4'" : "");
    for (i = 0; i < s->n; ++i) fprintf(out, "%.1f,%.1f ", toX(f, s->x[i]), toY(f, s->y[i]));
    fprintf(out, "'/>\n");
}

/* One row under the plot: a sample of each curve's line or marker, then its label. */
static void drawLegend(FILE* out, const PlotSeries* series, int count) {
    int i, x = kLeft;
    const int y = kHeight - 12;
    for (i = 0; i < count; ++i) {
        if (series[i].markers)
            fprintf(out, "<circle cx='%d' cy='%d' r='4' fill='%s'/>\n", x + 15, y - 4, series[i].color);
        else
            fprintf(out, "<line x1='%d' y1='%d' x2='%d' y2='%d' stroke='%s' stroke-width='2'%s/>\n", x, y - 4,
                    x + 30, y - 4, series[i].color, series[i].dashed ? " stroke-dasharray='6 4'" : "");
        fprintf(out, "<text x='%d' y='%d'>%s</text>\n", x + 38, y, series[i].label);
        x += 38 + 7 * (int)strlen(series[i].label) + 30; /* about 7 pixels per character */
    }
}

static FILE* begin(const char* path, const PlotAxes* a) {
    FILE* out = fopen(path, "w");
    if (!out) {
        fprintf(stderr, "%s: cannot create\n", path);
        return NULL;
    }
    fprintf(out,
            "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 %d %d' "
            "font-family='sans-serif' font-size='13'>\n",
            kWidth, kHeight, kWidth, kHeight);
    fprintf(out, "<rect width='100%%' height='100%%' fill='white'/>\n");
    fprintf(out, "<text x='%d' y='26' text-anchor='middle' font-size='16'>%s</text>\n", kWidth / 2, a->title);
    return out;
}

static int finish(FILE* out, const char* path, const Frame* f) {
    fprintf(out, "<rect x='%.0f' y='%.0f' width='%.0f' height='%.0f' fill='none' stroke='black'/>\n", f->left,
            f->top, f->right - f->left, f->bottom - f->top);
    fprintf(out, "<text x='%.0f' y='%.0f' text-anchor='middle'>%s</text>\n", (f->left + f->right) / 2,
            f->bottom + 44, f->axes->xLabel);
    fprintf(out, "<text transform='translate(22 %.0f) rotate(-90)' text-anchor='middle'>%s</text>\n",
            (f->top + f->bottom) / 2, f->axes->yLabel);
    fprintf(out, "</svg>\n");
    if (fclose(out) != 0) {
        fprintf(stderr, "%s: cannot write\n", path);
        return -1;
    }
    return 0;
}

int svgPlot(const char* path, const PlotAxes* a, const PlotSeries* series, int count) {
    const Frame frame = {a, kLeft, kWidth - 20, kTop, kHeight - kBottom};
    int i;
    FILE* out = begin(path, a);
    if (!out) return -1;
    drawTicks(out, &frame, 1);
    for (i = 0; i < count; ++i) drawSeries(out, &frame, &series[i]);
    drawLegend(out, series, count);
    return finish(out, path, &frame);
}

/* The colour scale, dark to bright: black, violet, red, orange, pale yellow. */
static void paletteColor(double t, unsigned char rgb[3]) {
    static const double stops[5][3] = {
        {0, 0, 4}, {81, 18, 124}, {183, 55, 121}, {252, 137, 97}, {252, 253, 191}};
    const double at = clip(t, 0.0, 1.0) * 4.0;
    const int k = at >= 4.0 ? 3 : (int)at;
    const double u = at - k;
    int c;
    for (c = 0; c < 3; ++c)
        rgb[c] = (unsigned char)floor(stops[k][c] + u * (stops[k + 1][c] - stops[k][c]) + 0.5);
}

static uint32_t crc32Of(const unsigned char* p, size_t n, uint32_t crc) {
    size_t i;
    int b;
    crc = ~crc;
    for (i = 0; i < n; ++i) {
        crc ^= p[i];
        for (b = 0; b < 8; ++b) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

typedef struct Bytes {
    unsigned char* data;
    size_t size;
} Bytes;

static void putBE32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)(v >> 24), p[1] = (unsigned char)(v >> 16), p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

/* Appends a PNG chunk: length, type, body, CRC of type and body. */
static void pngChunk(Bytes* png, const char* type, const unsigned char* body, size_t size) {
    unsigned char* p = png->data + png->size;
    putBE32(p, (uint32_t)size);
    memcpy(p + 4, type, 4);
    if (size) memcpy(p + 8, body, size);
    putBE32(p + 8 + size, crc32Of(p + 4, size + 4, 0));
    png->size += size + 12;
}

/* A palette PNG of width x height indices (rows top first), its pixel data in a zlib stream
 * of stored (uncompressed) deflate blocks. */
static Bytes makePng(const unsigned char* indices, int width, int height) {
    const size_t raw = (size_t)height * (size_t)(width + 1), blocks = raw / 65535 + 1;
    const size_t zsize = 2 + raw + 5 * blocks + 4;
    unsigned char header[13], palette[768];
    unsigned char* z = malloc(zsize);
    Bytes png = {malloc(8 + 25 + 780 + zsize + 12 + 12), 0};
    size_t at = 0, pos = 0, i;
    uint32_t s1 = 1, s2 = 0;
    int y;
    if (!z || !png.data) {
        free(z), free(png.data);
        png.data = NULL;
        return png;
    }
    memcpy(png.data, "\x89PNG\r\n\x1a\n", 8), png.size = 8;
    putBE32(header, (uint32_t)width), putBE32(header + 4, (uint32_t)height);
    header[8] = 8, header[9] = 3, header[10] = 0, header[11] = 0, header[12] = 0; /* 8-bit palette */
    pngChunk(&png, "IHDR", header, 13);
    for (i = 0; i < 256; ++i) paletteColor(i / 255.0, palette + 3 * i);
    pngChunk(&png, "PLTE", palette, 768);
    z[at++] = 0x78, z[at++] = 0x01;
    /* The scanlines, each a filter byte 0 and its indices, cut into blocks of at most 65535. */
    {
        unsigned char* lines = malloc(raw);
        if (!lines) {
            free(z), free(png.data);
            png.data = NULL;
            return png;
        }
        for (y = 0; y < height; ++y) {
            lines[(size_t)y * (size_t)(width + 1)] = 0;
            memcpy(lines + (size_t)y * (size_t)(width + 1) + 1, indices + (size_t)y * (size_t)width,
                   (size_t)width);
        }
        for (i = 0; i < raw; ++i) s1 = (s1 + lines[i]) % 65521u, s2 = (s2 + s1) % 65521u;
        do {
            const size_t n = raw - pos < 65535 ? raw - pos : 65535;
            z[at++] = (unsigned char)(pos + n == raw);
            z[at++] = (unsigned char)n, z[at++] = (unsigned char)(n >> 8);
            z[at++] = (unsigned char)~n, z[at++] = (unsigned char)(~n >> 8);
            memcpy(z + at, lines + pos, n);
            at += n, pos += n;
        } while (pos < raw);
        free(lines);
    }
    putBE32(z + at, s2 << 16 | s1), at += 4;
    pngChunk(&png, "IDAT", z, at);
    pngChunk(&png, "IEND", NULL, 0);
    free(z);
    return png;
}

static void writeBase64(FILE* out, const unsigned char* p, size_t n) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i;
    for (i = 0; i < n; i += 3) {
        const uint32_t v =
            (uint32_t)p[i] << 16 | (i + 1 < n ? (uint32_t)p[i + 1] << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
        fputc(digits[v >> 18 & 63], out), fputc(digits[v >> 12 & 63], out);
        fputc(i + 1 < n ? digits[v >> 6 & 63] : '=', out), fputc(i + 2 < n ? digits[v & 63] : '=', out);
    }
}

int svgHeatMap(const char* path, const PlotAxes* a, const float* values, int columns, int rows, double lo,
               double hi, const char* scaleLabel) {
    const Frame frame = {a, kLeft, kWidth - 110, kTop, kHeight - kBottom};
    const double barX = kWidth - 90, barW = 18;
    unsigned char* indices = malloc((size_t)columns * (size_t)rows);
    Bytes png;
    FILE* out;
    double v;
    int c, r, k;
    if (!indices) return -1;
    /* Row 0 of the image is the top: the highest row of the values. */
    for (r = 0; r < rows; ++r)
        for (c = 0; c < columns; ++c) {
            const double t = (values[(size_t)c * (size_t)rows + (size_t)(rows - 1 - r)] - lo) / (hi - lo);
            indices[(size_t)r * (size_t)columns + (size_t)c] =
                (unsigned char)floor(clip(t, 0.0, 1.0) * 255.0 + 0.5);
        }
    png = makePng(indices, columns, rows);
    free(indices);
    if (!png.data || !(out = begin(path, a))) {
        free(png.data);
        return -1;
    }
    fprintf(out,
            "<image x='%.0f' y='%.0f' width='%.0f' height='%.0f' preserveAspectRatio='none' "
            "href='data:image/png;base64,",
            frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    writeBase64(out, png.data, png.size);
    fprintf(out, "'/>\n");
    free(png.data);
    drawTicks(out, &frame, 0);
    /* The colour scale: a gradient from lo at the bottom to hi at the top, with ticks. */
    fprintf(out, "<defs><linearGradient id='scale' x1='0' y1='1' x2='0' y2='0'>");
    for (k = 0; k <= 8; ++k) {
        unsigned char rgb[3];
        paletteColor(k / 8.0, rgb);
        fprintf(out, "<stop offset='%.3f' stop-color='#%02x%02x%02x'/>", k / 8.0, rgb[0], rgb[1], rgb[2]);
    }
    fprintf(out, "</linearGradient></defs>\n");
    fprintf(out, "<rect x='%.0f' y='%.0f' width='%.0f' height='%.0f' fill='url(#scale)' stroke='black'/>\n",
            barX, frame.top, barW, frame.bottom - frame.top);
    for (v = ceil(lo / tickStep(hi - lo, 5)) * tickStep(hi - lo, 5); v <= hi + 1e-9;
         v += tickStep(hi - lo, 5)) {
        const double y = frame.bottom - (v - lo) / (hi - lo) * (frame.bottom - frame.top);
        fprintf(out, "<line x1='%.0f' y1='%.1f' x2='%.0f' y2='%.1f' stroke='black'/>\n", barX + barW, y,
                barX + barW + 4, y);
        fprintf(out, "<text x='%.0f' y='%.1f'>%g</text>\n", barX + barW + 6, y + 4, fabs(v) < 1e-9 ? 0.0 : v);
    }
    fprintf(out, "<text x='%.0f' y='%.0f' text-anchor='middle'>%s</text>\n", barX + barW / 2,
            frame.bottom + 18, scaleLabel);
    return finish(out, path, &frame);
}
