#pragma once

#include "datafiles/gdi/constants.h"
#include "datafiles/gdi/objects.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <vector>

namespace gdi {

enum class ArcKind { Arc, ArcTo, Pie, Chord };

// The size of one unit of a metric mapping mode in millimetres; zero for the other modes.
double millimetresPerUnit(int mapMode);

// A transparent picture of a metafile's natural size in pixels, refused when it would be
// unreasonably large. `fileKind` names the format in the error text.
QImage blankPicture(QSizeF naturalSize, const char *fileKind);

// The area of many rectangles, in whatever order and overlap a file lists them.
QRegion unitedRects(const std::vector<QRect> &rects);

// The objects the device offers without creating them (white brush, black pen, system font ...),
// by their stock number; an unknown number gives an empty object.
Object stockObject(quint32 number);

// The state of a device context that SaveDC keeps and RestoreDC brings back.
struct DeviceContext {
    Pen pen;
    Brush brush;
    Font font;
    QColor textColour = Qt::black;
    QColor backgroundColour = Qt::white;
    bool opaqueBackground = true;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    quint32 textAlign = 0;
    bool clockwiseArcs = false;
    int mapMode = MmText;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
    QPointF position;            // the current position, logical
    std::optional<QRegion> clip; // picture pixels; none: the whole picture
};

// Plays drawing operations in a metafile's logical coordinates onto a picture. Logical points
// pass the world transform, the window-to-viewport mapping into the reference device, and the
// reference device's fixed placement on the picture. Shapes are drawn without antialiasing, as
// the original device draws them; text is smoothed.
class Player {
public:
    // `deviceToPicture` places reference-device pixels on the picture; `devicePixelsPerMm` is the
    // reference device's resolution, which the metric mapping modes use.
    Player(QImage &picture, const QTransform &deviceToPicture, QSizeF devicePixelsPerMm);
    ~Player();

    DeviceContext &dc() { return dc_; }
    void select(const Object &object);

    void saveDc();
    void restoreDc(int which);

    void setMapMode(int mode);
    void setWindowOrg(QPointF org) { dc_.windowOrg = org; }
    void setWindowExt(QSizeF ext);
    void setViewportOrg(QPointF org) { dc_.viewportOrg = org; }
    void setViewportExt(QSizeF ext);
    void modifyWorldTransform(const QTransform &xform, int mode);

    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF &points);
    void polylineTo(const QPolygonF &points);
    void polygon(const QPolygonF &points) { polyPolygon({points}); }
    void polyPolygon(const std::vector<QPolygonF> &polygons);
    void polyPolyline(const std::vector<QPolygonF> &polylines);
    void polyBezier(const QPolygonF &points);
    void polyBezierTo(const QPolygonF &points);
    void polyDraw(const QPolygonF &points, const std::vector<quint8> &types);
    void rectangle(const QRectF &box);
    void roundRect(const QRectF &box, QSizeF corner);
    void ellipse(const QRectF &box);
    void arc(const QRectF &box, QPointF start, QPointF end, ArcKind kind);
    void angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees);
    void setPixel(QPointF p, const QColor &colour);

    void text(QPointF reference, const QString &text, const std::vector<double> &advances,
              quint32 options, const std::optional<QRectF> &box);

    // Draws the part `source` of `image` (its pixels, top row first) onto the logical rectangle
    // `dest` with the raster operation `rop`; an empty image paints the brush instead.
    void bitmap(const QRectF &dest, const QImage &image, const QRectF &source, quint32 rop);
    void fillRegion(const QRegion &devicePixels, const Brush &brush);
    void fillLogicalRegion(const QRegion &logical, const Brush &brush);

    void intersectClip(const QRectF &logical);
    void excludeClip(const QRectF &logical);
    void selectClip(const std::optional<QRegion> &devicePixels, int mode);
    void selectLogicalClip(const std::optional<QRegion> &logical, int mode);
    void offsetClip(QPointF logical);

    void beginPath();
    void endPath() { inPath_ = false; }
    void abortPath();
    void closeFigure();
    void fillPath() { finishPath(true, false); }
    void strokePath() { finishPath(false, true); }
    void strokeAndFillPath() { finishPath(true, true); }
    void selectClipPath(int mode);
    void flattenPath();
    void widenPath();

private:
    QTransform logicalToPicture() const;
    QTransform logicalToDevice() const;
    QTransform pageTransform() const;
    QPointF toPicture(QPointF logical) const { return logicalToPicture().map(logical); }
    double lineScale() const;

    void draw(const QPainterPath &logical, bool fill, bool stroke);
    void paint(QPainterPath picturePath, bool fill, bool stroke);
    void appendToFigure(const QPainterPath &logicalSegments);
    void finishPath(bool fill, bool stroke);
    void combineClip(const QRegion &area, int mode);
    QRegion pixelsInside(const QPainterPath &path) const;
    void applyClip();
    QPen qtPen() const;
    QList<qreal> dashPattern(const std::vector<double> &dashes, double penWidth) const;
    QBrush qtBrush(const Brush &brush) const;
    void fillWithBrush(const QPainterPath &picturePath, const Brush &brush);
    void patternBlt(const QRectF &dest, quint32 rop);
    void blendBitwise(const QImage &image, const QRectF &source, const QTransform &sourceToPicture,
                      quint32 rop);
    // Lays the layer's pixels on the area of the picture with the bitwise operation.
    void combineBitwise(const QImage &layer, const QRect &area, quint32 rop);
    void restorePainterSettings();
    QFont qtFont(double &pixelSize) const;
    struct TextRun;
    static TextRun textRun(const QString &text, const std::vector<double> &advances,
                           double horizontalScale, const QFontMetricsF &metrics);
    void turnPainterToText(QPointF origin, const QTransform &toPicture);
    void drawTextRun(const QString &text, const TextRun &run, const QFont &font,
                     const QFontMetricsF &metrics);
    void spend(const QRectF &pictureArea);

    QImage &picture_;
    QPainter painter_;
    QTransform deviceToPicture_;
    QSizeF devicePixelsPerMm_;
    DeviceContext dc_;
    std::vector<DeviceContext> saved_;
    bool inPath_ = false;
    bool figureOpen_ = false;
    QPainterPath path_; // picture pixels
    bool clipDirty_ = true;
    double work_ = 0;
};

} // namespace gdi
