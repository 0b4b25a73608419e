/*
 * Carries out a metafile's drawing calls, given in logical units, on a picture through one
 * painter. A shape becomes a path that is mapped to picture pixels and then either joins the path
 * being recorded or is filled and outlined with the brush and pen of the current state. That state
 * also holds the mapping, the clip and the text settings, and is saved and restored as a whole.
 * The clip is kept in picture pixels and handed to the painter just before something is painted,
 * when a flag says it changed. Painted areas and bitmap sizes add up in a work counter, which ends
 * playing with a DataError once it passes its budget.
 */
#include "datafiles/gdi/player.h"

#include "datafiles/error.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

// Past this many pixels painted in all, a file is refused rather than played on for minutes.
constexpr double workBudget = 4e9;
// Deeper nesting of saved states than any drawing program writes.
constexpr std::size_t savedStateLimit = 10000;
// A dashed line longer than this, in picture pixels, is drawn solid: its dashes could not be seen
// and would take the dasher very long.
constexpr double dashedLengthLimit = 1e6;
// The largest em, in picture pixels, that text() still draws; it skips the characters of larger
// text, as it does those under one pixel.
constexpr double largestTextPixels = 16384;

// Operations that paint with the brush or by themselves, whatever bitmap the record carries.
bool usesNoSource(quint32 rop)
{
    // bitmap() sends these on to patternBlt() even when an image came with the record. An
    // operation added here needs a case there too, or it ends as a plain fill with the brush.
    return rop == RopPatCopy || rop == RopPatInvert || rop == RopDstInvert || rop == RopBlackness ||
           rop == RopWhiteness;
}

// The style word packs line style, cap and join together, so this function, joinStyle() and
// qtPen() each mask out their own bits before comparing.
Qt::PenCapStyle capStyle(quint32 style)
{
    switch (style & penEndCapMask) {
    case PenEndCapSquare: return Qt::SquareCap;
    case PenEndCapFlat: return Qt::FlatCap;
    default: return Qt::RoundCap;
    }
}

Qt::PenJoinStyle joinStyle(quint32 style)
{
    switch (style & penJoinMask) {
    case PenJoinBevel: return Qt::BevelJoin;
    case PenJoinMiter: return Qt::MiterJoin;
    default: return Qt::RoundJoin;
    }
}

Qt::BrushStyle hatchStyle(int hatch)
{
    static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern,
                                            Qt::CrossPattern, Qt::DiagCrossPattern};
    // The hatch number from the file is the index into the table, so the order of its entries must
    // not change; a number outside 0 to 5 gives the cross pattern.
    return hatch >= 0 && hatch < 6 ? styles[hatch] : Qt::CrossPattern;
}

// The angle of a point seen from the centre of an ellipse, as Qt's arcs measure it.
double ellipseAngle(const QRectF &box, QPointF p)
{
    const QPointF c = box.center();
    // Dividing by the box's size turns the ellipse into a circle, and y is negated because it
    // grows downwards while the angles run counter-clockwise. In a box of 200 by 100 at the
    // origin, the corner (200, 0) gives atan2(0.5, 0.5), so 45 degrees, although the ray itself is
    // flatter.
    return qRadiansToDegrees(
        std::atan2((c.y() - p.y()) / box.height(), (p.x() - c.x()) / box.width()));
}

// The sweep from one angle to another in the arc's direction; equal angles give the whole ellipse.
double arcSweep(double from, double to, bool clockwise)
{
    // Both angles lie within -180 to 180, so adding 720 keeps the dividend positive and the
    // remainder in 0 to 360. From 90 to 0 this gives 630 mod 360 = 270 counter-clockwise, or 270 -
    // 360 = -90 clockwise.
    const double sweep = std::fmod(to - from + 720, 360);
    if (clockwise)
        return sweep == 0 ? -360 : sweep - 360;
    return sweep == 0 ? 360 : sweep;
}

// One infinite or NaN element would spread to the points mapped with it, so modifyWorldTransform()
// ignores a transform that fails this test.
bool finite(const QTransform &t)
{
    const double values[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    return std::all_of(std::begin(values), std::end(values),
                       [](double v) { return std::isfinite(v); });
}

// Text needs the font database, which exists only in a program with a GUI application object.
bool fontsAvailable()
{
    // The cast also yields null when there is no application object at all. text() then leaves out
    // the characters but has already filled an opaque box.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QImage recoloured(const QImage &pattern, const QColor &dark, const QColor &light)
{
    // Conversion to 32 bits a pixel is what lets the rows be read and written as QRgb, whatever
    // the depth of the pattern. Dark pixels take the first colour and light ones the second, split
    // at grey level 128.
    QImage image = pattern.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qGray(line[x]) < 128 ? dark.rgb() : light.rgb();
    }
    return image;
}

} // namespace

// Unites halves before wholes, so that many rectangles take n log n steps, not n squared.
static QRegion unitedRects(const std::vector<QRect> &rects, std::size_t from, std::size_t to)
{
    if (to - from == 0)
        return {};
    if (to - from == 1)
        return QRegion(rects[from]);
    // The range is half open, so the halves share no rectangle: five rectangles split into two and
    // three. The empty case above can only come from an empty list.
    const std::size_t middle = from + (to - from) / 2;
    return unitedRects(rects, from, middle).united(unitedRects(rects, middle, to));
}

QRegion unitedRects(const std::vector<QRect> &rects)
{
    return unitedRects(rects, 0, rects.size());
}

// Zero means the mode has no fixed physical unit, which tells pageTransform() to use the extents
// or a scale of one instead.
double millimetresPerUnit(int mapMode)
{
    switch (mapMode) {
    case MmLoMetric: return 0.1;
    case MmHiMetric: return 0.01;
    case MmLoEnglish: return 0.254;
    case MmHiEnglish: return 0.0254;
    case MmTwips: return 25.4 / 1440;
    default: return 0;
    }
}

// A number without an object gives the empty alternative, which select() ignores, just as it
// ignores the palette. The fonts have a negative height, an em height, so qtFont() can size them
// without measuring the face first.
Object stockObject(quint32 number)
{
    const auto brush = [](QColor c) { return Brush{Brush::Kind::Solid, c, 0, {}, false}; };
    const auto pen = [](QColor c, quint32 style = PenSolid) { return Pen{style, 0, c, true, {}}; };
    switch (number) {
    case 0: return brush(Qt::white);
    case 1: return brush(QColor(192, 192, 192));
    case 2: return brush(QColor(128, 128, 128));
    case 3: return brush(QColor(64, 64, 64));
    case 4: return brush(Qt::black);
    case 5: return Brush{Brush::Kind::Null, Qt::black, 0, {}, false};
    case 6: return pen(Qt::white);
    case 7: return pen(Qt::black);
    case 8: return pen(Qt::black, PenNull);
    case 10:
    case 11:
    case 16: return Font{-13, 0, 400, false, false, false, 0, 0x31, QStringLiteral("Courier New")};
    case 12:
    case 13:
    case 14:
    case 17: return Font{-13, 0, 400, false, false, false, 0, 0x22, QStringLiteral("Arial")};
    case 15: return Palette{};
    case 18: return brush(Qt::white);
    case 19: return pen(Qt::black);
    default: return std::monostate{};
    }
}

Player::Player(QImage &picture, const QTransform &deviceToPicture, QSizeF devicePixelsPerMm)
    : picture_(picture), painter_(&picture), deviceToPicture_(deviceToPicture),
      devicePixelsPerMm_(devicePixelsPerMm)
{
    // The painter stays open on the picture from here on; only blendBitwise() closes it for a
    // moment, and then has to call this again.
    restorePainterSettings();
    dc_.pen = Pen{PenSolid, 0, Qt::black, true, {}};
    // std::get throws for any other alternative, so stock number 13 must remain a font.
    dc_.font = std::get<Font>(stockObject(13));
}

Player::~Player() = default;

// Opening a painter resets its hints and its clip, so this belongs after every opening. Marking
// the clip dirty makes the next applyClip() hand it over again.
void Player::restorePainterSettings()
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    clipDirty_ = true;
}

// The object is copied into the state, so deleting its slot in the table later does not affect
// what is selected. A region is not kept as an object: it replaces the clip at once, placed by the
// mapping in force at this moment.
void Player::select(const Object &object)
{
    if (const auto *pen = std::get_if<Pen>(&object))
        dc_.pen = *pen;
    else if (const auto *brush = std::get_if<Brush>(&object))
        dc_.brush = *brush;
    else if (const auto *font = std::get_if<Font>(&object))
        dc_.font = *font;
    else if (const auto *region = std::get_if<Region>(&object))
        selectLogicalClip(region->area, ClipCopy);
}

void Player::saveDc()
{
    if (saved_.size() >= savedStateLimit)
        throw DataError(
            QStringLiteral("Metafile saves more than %1 drawing states").arg(savedStateLimit));
    // The path being recorded is held by the player and not by the state, so saving and restoring
    // leave it as it is.
    saved_.push_back(dc_);
}

// A negative number counts back from the latest saved state, a positive one counts from the first.
void Player::restoreDc(int which)
{
    // With three saved states, -1 gives index 2, the latest, while -3 and 1 both give index 0, the
    // first. Zero or a number out of range changes nothing.
    const qint64 index = which < 0 ? qint64(saved_.size()) + which : qint64(which) - 1;
    if (which == 0 || index < 0 || index >= qint64(saved_.size()))
        return;
    dc_ = saved_[std::size_t(index)];
    // The restored state and those saved after it are dropped, so the same one cannot be restored
    // twice.
    saved_.resize(std::size_t(index));
    clipDirty_ = true;
}

// An unknown mode leaves the former one in force. The test relies on the mode constants running
// without a gap from MmText to MmAnisotropic.
void Player::setMapMode(int mode)
{
    if (mode >= MmText && mode <= MmAnisotropic)
        dc_.mapMode = mode;
}

// Extents of zero would divide by zero; the original refuses them too.
void Player::setWindowExt(QSizeF ext)
{
    if (ext.width() != 0 && ext.height() != 0 && std::isfinite(ext.width()) &&
        std::isfinite(ext.height()))
        dc_.windowExt = ext;
}

// Negative extents are accepted here and for the window: they mirror an axis, and pageTransform()
// keeps their signs.
void Player::setViewportExt(QSizeF ext)
{
    if (ext.width() != 0 && ext.height() != 0 && std::isfinite(ext.width()) &&
        std::isfinite(ext.height()))
        dc_.viewportExt = ext;
}

void Player::modifyWorldTransform(const QTransform &xform, int mode)
{
    if (!finite(xform))
        return;
    // In a product of QTransforms the left factor acts first. A left multiply therefore applies
    // the new transform before the existing world transform, and a right multiply applies it
    // after.
    switch (mode) {
    case WorldIdentity: dc_.world = QTransform(); break;
    case WorldLeftMultiply: dc_.world = xform * dc_.world; break;
    case WorldRightMultiply: dc_.world = dc_.world * xform; break;
    case WorldSet: dc_.world = xform; break;
    default: break;
    }
}

QTransform Player::pageTransform() const
{
    double sx = 1, sy = 1;
    if (const double mm = millimetresPerUnit(dc_.mapMode); mm > 0) {
        // In the modes with a physical unit y grows upwards, hence the minus sign. At 4 device
        // pixels a millimetre, a unit of 0.1 mm gives scales of 0.4 and -0.4, so 100 units up are
        // 40 pixels up.
        sx = mm * devicePixelsPerMm_.width();
        sy = -mm * devicePixelsPerMm_.height();
    } else if (dc_.mapMode == MmAnisotropic || dc_.mapMode == MmIsotropic) {
        // The division relies on setWindowExt() having refused extents of zero.
        sx = dc_.viewportExt.width() / dc_.windowExt.width();
        sy = dc_.viewportExt.height() / dc_.windowExt.height();
        if (dc_.mapMode == MmIsotropic) {
            // Both axes take the smaller scale, so the drawing fits the viewport undistorted, and
            // each keeps its own direction: scales of 2 and -0.5 become 0.5 and -0.5.
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    // The translation puts the window origin on the viewport origin. With a scale of 2, a window
    // origin of 10 and a viewport origin of 5 it is 5 - 20 = -15, and the point 10 lands on 20 -
    // 15 = 5.
    return QTransform(sx, 0, 0, sy, dc_.viewportOrg.x() - dc_.windowOrg.x() * sx,
                      dc_.viewportOrg.y() - dc_.windowOrg.y() * sy);
}

QTransform Player::logicalToDevice() const
{
    // The world transform acts first and the page mapping second; swapping the factors would turn
    // or shear the page instead of the drawing.
    return dc_.world * pageTransform();
}

QTransform Player::logicalToPicture() const
{
    return logicalToDevice() * deviceToPicture_;
}

double Player::lineScale() const
{
    // The determinant is the factor by which areas grow, so its root is a mean scale for lengths
    // in any direction: scales of 2 and 8 give 4. Pen widths and dashes use it, since a Qt pen has
    // a single width.
    return std::sqrt(std::abs(logicalToPicture().determinant()));
}

void Player::spend(const QRectF &pictureArea)
{
    const QRectF seen = pictureArea.intersected(QRectF(picture_.rect()));
    // The extra one makes a shape outside the picture cost something too, so endless invisible
    // records also run out of budget. A shape counts with its bounding box over the picture: on
    // 1000 by 1000 pixels, about 4000 shapes of full size use up the budget.
    work_ += 1 + (seen.isValid() ? seen.width() * seen.height() : 0);
    if (work_ > workBudget)
        throw DataError("Metafile paints more than its picture could show in reasonable time");
}

QPen Player::qtPen() const
{
    const Pen &p = dc_.pen;
    const quint32 style = p.style & penStyleMask;
    if (style == PenNull)
        return Qt::NoPen;
    // A pen wider than the picture covers it whole; wider ones would only cost the stroker time.
    const double widest = 2.0 * (picture_.width() + picture_.height());
    const double scaled = p.width * lineScale();
    // The width is in picture pixels because the paths are mapped before they are stroked. A
    // logical width of zero is raised to one pixel, and a width that overflowed takes the upper
    // limit, which is 2800 for a picture of 800 by 600.
    const double width = p.cosmetic              ? 1
                         : std::isfinite(scaled) ? std::clamp(scaled, 1.0, widest)
                                                 : widest;
    QPen pen(p.colour, width, Qt::SolidLine, capStyle(p.style), joinStyle(p.style));
    switch (style) {
    case PenDash: pen.setStyle(Qt::DashLine); break;
    case PenDot: pen.setStyle(Qt::DotLine); break;
    case PenDashDot: pen.setStyle(Qt::DashDotLine); break;
    case PenDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    case PenUserStyle:
        // A user style that came without dashes stays solid, as the pen was made above.
        if (!p.dashes.empty())
            pen.setDashPattern(dashPattern(p.dashes, width));
        break;
    default: break;
    }
    return pen;
}

// A user style's dashes and gaps in logical units, as Qt counts them: in pen widths, in pairs.
QList<qreal> Player::dashPattern(const std::vector<double> &dashes, double penWidth) const
{
    QList<qreal> pattern;
    // Lengths of 10 and 5 units at a scale of 2 with a pen 4 pixels wide become 5 and 2.5 pen
    // widths. The floor of 0.1 keeps zero and negative lengths out of the pattern, so every entry
    // moves the dasher on.
    for (double d : dashes)
        pattern.append(std::max(0.1, d * lineScale() / penWidth));
    // Qt expects an even number of entries, a gap for each dash, so the last one is repeated: a
    // single 3 becomes 3, 3.
    if (pattern.size() % 2)
        pattern.append(pattern.back());
    return pattern;
}

QBrush Player::qtBrush(const Brush &brush) const
{
    switch (brush.kind) {
    case Brush::Kind::Null: return Qt::NoBrush;
    case Brush::Kind::Hatched: return QBrush(brush.colour, hatchStyle(brush.hatch));
    case Brush::Kind::Pattern:
        if (brush.pattern.isNull())
            return QBrush(brush.colour);
        // A one-bit pattern is coloured at each use and not when selected, because the text and
        // background colours may change in between.
        return QBrush(brush.monochrome
                          ? recoloured(brush.pattern, dc_.textColour, dc_.backgroundColour)
                          : brush.pattern);
    default: return QBrush(brush.colour);
    }
}

void Player::fillWithBrush(const QPainterPath &picturePath, const Brush &brush)
{
    if (brush.kind == Brush::Kind::Null)
        return;
    // A hatch brush paints its lines only, so an opaque background has to go underneath first.
    if (brush.kind == Brush::Kind::Hatched && dc_.opaqueBackground)
        painter_.fillPath(picturePath, dc_.backgroundColour);
    painter_.fillPath(picturePath, qtBrush(brush));
}

void Player::applyClip()
{
    if (!clipDirty_)
        return;
    // The region is in picture pixels, so the painter must have no transform of its own at this
    // point. bitmap() and text() undo theirs before they return for that reason.
    if (dc_.clip)
        painter_.setClipRegion(*dc_.clip);
    else
        painter_.setClipping(false);
    clipDirty_ = false;
}

namespace {

// Qt measures and offsets curves by subdividing them until they are flat, which for curves
// millions of pixels across goes deeper than the stack; such curves are flattened here into
// lines, which Qt clips to the picture.
constexpr double largestCurve = 1 << 20;

bool hasCurves(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isCurveTo())
            return true;
    return false;
}

QPainterPath flattened(const QPainterPath &path)
{
    QPainterPath lines;
    lines.setFillRule(path.fillRule());
    // Each polygon becomes a subpath of its own, so separate figures stay unconnected and open
    // ones are not closed.
    for (const QPolygonF &polygon : path.toSubpathPolygons())
        lines.addPolygon(polygon);
    return lines;
}

// The length of the lines through the path's points: at least as long as the path.
double outlineLength(const QPainterPath &path)
{
    double length = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (!e.isMoveTo())
            length += QLineF(path.elementAt(i - 1), e).length();
    }
    return length;
}

bool finite(const QRectF &r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

} // namespace

// Expects a path already in picture pixels. The fill comes before the stroke so that the outline
// lies on top of it.
void Player::paint(QPainterPath picturePath, bool fill, bool stroke)
{
    // The box of the control points encloses the curves and needs no subdividing, so it is cheap
    // to get even for huge curves. A path with an infinite or NaN box is dropped before Qt sees
    // it.
    const QRectF bounds = picturePath.controlPointRect();
    if (!finite(bounds))
        return;
    if (std::max({std::abs(bounds.left()), std::abs(bounds.right()), std::abs(bounds.top()),
                  std::abs(bounds.bottom())}) > largestCurve &&
        hasCurves(picturePath))
        picturePath = flattened(picturePath);
    applyClip();
    // The fill rule is the one in force when the path is painted, not the one from when it was
    // recorded.
    picturePath.setFillRule(dc_.fillRule);
    spend(bounds);
    if (fill)
        fillWithBrush(picturePath, dc_.brush);
    if (!stroke)
        return;
    QPen pen = qtPen();
    if (pen.style() == Qt::NoPen)
        return;
    if (pen.style() != Qt::SolidLine && outlineLength(picturePath) > dashedLengthLimit)
        pen.setStyle(Qt::SolidLine);
    painter_.strokePath(picturePath, pen);
}

void Player::draw(const QPainterPath &logical, bool fill, bool stroke)
{
    const QPainterPath mapped = logicalToPicture().map(logical);
    // Points are recorded in picture pixels, so a change of the mapping afterwards does not move
    // them. What to fill or stroke is decided by finishPath() later, and clearing the flag makes
    // the next line begin a figure of its own.
    if (inPath_) {
        path_.addPath(mapped);
        figureOpen_ = false;
        return;
    }
    paint(mapped, fill, stroke);
}

// Lines that go on from the current position join its figure while a path is being recorded.
void Player::appendToFigure(const QPainterPath &logicalSegments)
{
    const QPainterPath mapped = logicalToPicture().map(logicalSegments);
    // The segments are expected to start at the current position. An open figure is continued
    // without a break, so joins are drawn and closing it returns to its true start; otherwise the
    // segments begin a new subpath.
    if (inPath_) {
        if (figureOpen_)
            path_.connectPath(mapped);
        else
            path_.addPath(mapped);
        figureOpen_ = true;
    } else {
        paint(mapped, false, true);
    }
    // The position stays in logical units, so it is taken from the unmapped segments, and it
    // advances whether they were recorded or painted.
    dc_.position = logicalSegments.currentPosition();
}

void Player::moveTo(QPointF p)
{
    dc_.position = p;
    // The next line must begin a new subpath instead of being connected to the old figure.
    figureOpen_ = false;
}

void Player::lineTo(QPointF p)
{
    QPainterPath segment(dc_.position);
    segment.lineTo(p);
    appendToFigure(segment);
}

void Player::polyline(const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    draw(path, false, true);
}

void Player::polylineTo(const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    QPainterPath path(dc_.position);
    for (QPointF p : points)
        path.lineTo(p);
    appendToFigure(path);
}

void Player::polyPolygon(const std::vector<QPolygonF> &polygons)
{
    QPainterPath path;
    for (const QPolygonF &polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        // All polygons go into one path so that the fill rule works between them: with the
        // odd-even rule, one lying inside another leaves a hole.
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    draw(path, true, true);
}

void Player::polyPolyline(const std::vector<QPolygonF> &polylines)
{
    QPainterPath path;
    for (const QPolygonF &polyline : polylines)
        if (polyline.size() >= 2)
            path.addPolygon(polyline);
    draw(path, false, true);
}

void Player::polyBezier(const QPolygonF &points)
{
    if (points.size() < 4)
        return;
    QPainterPath path(points[0]);
    // The first point is the start and each further three make a curve, so 7 points give two
    // curves; of 8 points the last is ignored.
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    draw(path, false, true);
}

void Player::polyBezierTo(const QPolygonF &points)
{
    if (points.size() < 3)
        return;
    QPainterPath path(dc_.position);
    for (qsizetype i = 0; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    appendToFigure(path);
}

// A Bézier point is the first of three; a point of no known kind, or a curve cut short, leaves the
// whole record undrawn.
void Player::polyDraw(const QPolygonF &points, const std::vector<quint8> &types)
{
    // Needs one type for every point. The segments gather in a local path, so an early return
    // leaves both the recorded path and the current position untouched.
    QPainterPath path(dc_.position);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const quint8 type = types[std::size_t(i)];
        switch (type & pointTypeMask) {
        case PointMoveTo: path.moveTo(points[i]); break;
        case PointLineTo: path.lineTo(points[i]); break;
        case PointBezierTo:
            if (i + 2 >= points.size())
                return;
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
            break;
        default: return;
        }
        // After a curve the index stands on its third point, and it is that point's type which
        // says whether the figure closes.
        if (types[std::size_t(i)] & pointClosesFigure)
            path.closeSubpath();
    }
    appendToFigure(path);
}

void Player::rectangle(const QRectF &box)
{
    QPainterPath path;
    path.addRect(box.normalized());
    draw(path, true, true);
}

void Player::roundRect(const QRectF &box, QSizeF corner)
{
    QPainterPath path;
    // The record gives the full width and height of the corner's ellipse while Qt wants radii, so
    // 20 by 10 becomes 10 and 5.
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    draw(path, true, true);
}

void Player::ellipse(const QRectF &box)
{
    QPainterPath path;
    path.addEllipse(box.normalized());
    draw(path, true, true);
}

// The arc runs from the ray through `start` to the ray through `end`, counter-clockwise unless
// the arc direction says otherwise; equal rays give the whole ellipse.
void Player::arc(const QRectF &box, QPointF start, QPointF end, ArcKind kind)
{
    const QRectF r = box.normalized();
    // ellipseAngle() divides by the width and the height, so a flat box has to be turned away
    // first.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const double from = ellipseAngle(r, start);
    const double sweep = arcSweep(from, ellipseAngle(r, end), dc_.clockwiseArcs);
    QPainterPath path;
    switch (kind) {
    case ArcKind::Arc:
        // Moving to the start of the arc first keeps arcTo() from drawing a line to it. The ArcTo
        // and Pie cases want that line, from the current position and from the centre.
        path.arcMoveTo(r, from);
        path.arcTo(r, from, sweep);
        draw(path, false, true);
        break;
    case ArcKind::ArcTo:
        path.moveTo(dc_.position);
        path.arcTo(r, from, sweep);
        appendToFigure(path);
        break;
    case ArcKind::Pie:
        path.moveTo(r.center());
        path.arcTo(r, from, sweep);
        path.closeSubpath();
        draw(path, true, true);
        break;
    case ArcKind::Chord:
        path.arcMoveTo(r, from);
        path.arcTo(r, from, sweep);
        path.closeSubpath();
        draw(path, true, true);
        break;
    }
}

void Player::angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees)
{
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees))
        return;
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(dc_.position);
    // Whole turns are taken off the start, so 725 becomes 5, and the sweep stops at one full turn.
    // arcTo() also draws the line from the current position to the start of the arc.
    path.arcTo(box, std::fmod(startDegrees, 360), std::clamp(sweepDegrees, -360.0, 360.0));
    appendToFigure(path);
}

void Player::setPixel(QPointF p, const QColor &colour)
{
    applyClip();
    const QPointF at = toPicture(p);
    // Covers exactly one picture pixel whatever the scale: a point at (3.7, 2.2) fills pixel (3,
    // 2).
    painter_.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), colour);
}

namespace {

// The kind of font that stands in when the face is missing.
QFont::StyleHint styleHint(int pitchAndFamily)
{
    switch (pitchAndFamily & fontFamilyMask) {
    case FamilyRoman: return QFont::Serif;
    case FamilyModern: return QFont::Monospace;
    case FamilyScript: return QFont::Cursive;
    case FamilyDecorative: return QFont::Decorative;
    default: return QFont::SansSerif;
    }
}

} // namespace

// Gives the em size before rounding through `pixelSize`. Outside the range that can be drawn the
// font is returned without that size set, so the caller has to check the number before using the
// font.
QFont Player::qtFont(double &pixelSize) const
{
    const Font &f = dc_.font;
    const QTransform t = logicalToPicture();
    // This is the length a vertical logical unit has in the picture, which stays right when the
    // mapping rotates.
    const double verticalScale = std::hypot(t.m21(), t.m22());
    QFont font(f.face.isEmpty() ? QStringLiteral("Arial") : f.face);
    font.setStyleHint(styleHint(f.pitchAndFamily));
    font.setWeight(QFont::Weight(std::clamp(f.weight == 0 ? 400 : f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    font.setKerning(false);

    pixelSize = f.height == 0 ? 13 : std::abs(double(f.height)) * verticalScale;
    if (f.height > 0) { // a cell height holds the em and the internal leading
        font.setPixelSize(100);
        const QFontMetricsF metrics(font, &picture_);
        // The face is measured at 100 pixels to learn its proportions. If ascent and descent make
        // 110 there, a cell height of 22 pixels gives an em of 22 * 100 / 110 = 20.
        pixelSize *= 100 / (metrics.ascent() + metrics.descent());
    }
    if (pixelSize >= 1 && pixelSize <= largestTextPixels)
        font.setPixelSize(qRound(pixelSize));
    return font;
}

namespace {

// Where the text's baseline starts, from the reference point, as the alignment places the text's
// cell around that point.
QPointF alignedStart(quint32 textAlign, double width, const QFontMetricsF &metrics)
{
    double x = 0;
    switch (textAlign & textAlignHorizontalMask) {
    case TextAlignCenter: x = -width / 2; break;
    case TextAlignRight: x = -width; break;
    default: break;
    }
    // With y growing downwards, the default puts the top of the cell on the reference point. For
    // an ascent of 12 and a descent of 3 the baseline starts at 12, at 0 for baseline alignment
    // and at -3 for bottom alignment.
    double baseline = metrics.ascent();
    switch (textAlign & textAlignVerticalMask) {
    case TextAlignBaseline: baseline = 0; break;
    case TextAlignBottom: baseline = -metrics.descent(); break;
    default: break;
    }
    return {x, baseline};
}

} // namespace

// Where each character starts along the line, from the record's advances, and the line's width;
// without advances the font spaces the characters.
struct Player::TextRun {
    // In picture pixels, like the width; empty when the record gave no advances.
    std::vector<double> offsets;
    double width = 0;
};

Player::TextRun Player::textRun(const QString &text, const std::vector<double> &advances,
                                double horizontalScale, const QFontMetricsF &metrics)
{
    TextRun run;
    if (advances.empty()) {
        run.width = metrics.horizontalAdvance(text);
        return run;
    }
    // Each offset is the sum of the advances before it: 10, 12 and 8 at a scale of 2 give offsets
    // 0, 20 and 44 and a width of 60.
    for (double advance : advances) {
        run.offsets.push_back(run.width);
        run.width += advance * horizontalScale;
    }
    return run;
}

void Player::text(QPointF reference, const QString &text, const std::vector<double> &advances,
                  quint32 options, const std::optional<QRectF> &box)
{
    applyClip();
    const QTransform toPicture = logicalToPicture();
    // The box is filled before the tests on the text, so a record without characters still paints
    // its rectangle.
    if (box && (options & TextOpaque)) {
        painter_.fillRect(toPicture.mapRect(box->normalized()), dc_.backgroundColour);
        spend(toPicture.mapRect(*box));
    }
    // Glyph indices are numbers within one particular font and not characters, so they cannot be
    // drawn as a string.
    if (text.isEmpty() || (options & TextGlyphIndex) || !fontsAvailable())
        return;
    double pixelSize = 0;
    const QFont font = qtFont(pixelSize);
    if (pixelSize < 1 || pixelSize > largestTextPixels)
        return;

    const double horizontalScale = std::hypot(toPicture.m11(), toPicture.m12());
    const QFontMetricsF metrics(font, &picture_);
    const TextRun run = textRun(text, advances, horizontalScale, metrics);
    const bool fromPosition = dc_.textAlign & TextAlignUpdatePosition;
    painter_.save();
    // The box is in picture pixels, so the clip must be set before the axes are turned. The
    // surrounding save and restore bring back both clip and transform, which keeps the clip flag
    // truthful.
    if (box && (options & TextClipped))
        painter_.setClipRect(toPicture.mapRect(box->normalized()), Qt::IntersectClip);
    turnPainterToText(toPicture.map(fromPosition ? dc_.position : reference), toPicture);
    drawTextRun(text, run, font, metrics);
    painter_.restore();
    // The width goes back to logical units: 60 pixels at a scale of 2 move the position by 30.
    // Where x is mirrored the text still runs to the right in the picture, so the logical position
    // decreases.
    if (fromPosition && horizontalScale > 0)
        dc_.position.rx() += (toPicture.m11() < 0 ? -run.width : run.width) / horizontalScale;
}

// The painter's axes along the text's line from its origin: turned by the world's rotation and
// against the font's escapement.
void Player::turnPainterToText(QPointF origin, const QTransform &toPicture)
{
    // Without a rotation the angle is set to zero outright, since a mirrored x alone would give
    // 180 degrees and turn the text upside down.
    const double worldAngle = std::abs(toPicture.m12()) > 1e-9
                                  ? qRadiansToDegrees(std::atan2(toPicture.m12(), toPicture.m11()))
                                  : 0;
    painter_.translate(origin);
    // A positive angle turns the painter clockwise, as y grows downwards, so the escapement is
    // subtracted: 900 tenths turn the line by -90 degrees, upwards.
    painter_.rotate(worldAngle - dc_.font.escapement / 10.0);
}

// Draws the text on its cell, on the background colour when the background is opaque; each
// character goes to its own advance when the record gives one for every character.
void Player::drawTextRun(const QString &text, const TextRun &run, const QFont &font,
                         const QFontMetricsF &metrics)
{
    const QPointF start = alignedStart(dc_.textAlign, run.width, metrics);
    const QRectF cell(start.x(), start.y() - metrics.ascent(), run.width,
                      metrics.ascent() + metrics.descent());
    // The cell is in the turned axes, so it is mapped back to picture pixels before it is counted.
    spend(painter_.transform().mapRect(cell));
    if (dc_.opaqueBackground)
        painter_.fillRect(cell, dc_.backgroundColour);
    painter_.setFont(font);
    painter_.setPen(dc_.textColour);
    // When the advances do not match the characters one to one, the font spaces the string itself,
    // while alignment and background still use the width from the advances.
    if (run.offsets.size() != std::size_t(text.size())) {
        painter_.drawText(start, text);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two QChars, and half of one cannot be drawn.
        // Both are drawn at the offset of the first, and the loop then skips the second.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        painter_.drawText(QPointF(start.x() + run.offsets[std::size_t(i)], start.y()),
                          text.mid(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
}

void Player::bitmap(const QRectF &dest, const QImage &image, const QRectF &source, quint32 rop)
{
    applyClip();
    const QTransform toPicture = logicalToPicture();
    // The bitmap took a step a pixel to decode, however little of it shows.
    work_ += double(image.width()) * image.height();
    spend(toPicture.mapRect(dest));
    if (image.isNull() || usesNoSource(rop)) {
        patternBlt(dest, rop);
        return;
    }
    if (source.width() == 0 || source.height() == 0)
        return;
    const double sx = dest.width() / source.width();
    const double sy = dest.height() / source.height();
    // Maps the source's corner onto the destination's: 10 pixels stretched over 50 units give a
    // scale of 5, and with a source x of 2 and a destination x of 100 the shift is 100 - 10 = 90,
    // so 2 lands on 100.
    const QTransform sourceToPicture =
        QTransform(sx, 0, 0, sy, dest.x() - source.x() * sx, dest.y() - source.y() * sy) *
        toPicture;
    if (rop == RopSrcAnd || rop == RopSrcPaint || rop == RopSrcInvert) {
        blendBitwise(image, source, sourceToPicture, rop);
        return;
    }
    QImage shown = image;
    // The copy shares its pixels with the caller's image until they are inverted, which gives it
    // pixels of its own, so the caller's image stays as it was.
    if (rop == RopNotSrcCopy)
        shown.invertPixels();
    painter_.setTransform(sourceToPicture);
    painter_.drawImage(source, shown, source);
    // The other painting functions pass picture pixels, so the transform must not outlive the
    // image.
    painter_.resetTransform();
}

void Player::patternBlt(const QRectF &dest, quint32 rop)
{
    QPainterPath area;
    area.addRect(dest.normalized());
    const QPainterPath mapped = logicalToPicture().map(area);
    switch (rop) {
    case RopBlackness: painter_.fillPath(mapped, Qt::black); break;
    case RopWhiteness: painter_.fillPath(mapped, Qt::white); break;
    case RopDstInvert:
    case RopPatInvert:
        // The mode stays on the painter until it is changed, so it has to go back to normal
        // painting afterwards. For inverting the destination, the white brush only marks the area.
        painter_.setCompositionMode(rop == RopDstInvert ? QPainter::RasterOp_NotDestination
                                                        : QPainter::RasterOp_SourceXorDestination);
        painter_.fillPath(mapped, rop == RopDstInvert ? QBrush(Qt::white) : qtBrush(dc_.brush));
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    default: fillWithBrush(mapped, dc_.brush); break;
    }
}

// The bitwise raster operations, with which files lay a mask and then a picture to leave its
// background showing. A pixel of the source that leaves the destination as it was (white for
// AND, black for OR and XOR) does so, transparent pixels included; elsewhere the picture's
// transparent pixels count as white paper, as on the device the files were made for.
void Player::blendBitwise(const QImage &image, const QRectF &source,
                          const QTransform &sourceToPicture, quint32 rop)
{
    // Cutting the area to the picture bounds the layer's size and keeps the row and column indices
    // in combineBitwise() inside the picture.
    const QRect area = sourceToPicture.mapRect(source).toAlignedRect().intersected(picture_.rect());
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    // Pixels left transparent mark what lies outside the source or the clip, and combineBitwise()
    // passes over them.
    layer.fill(Qt::transparent);
    {
        QPainter onLayer(&layer);
        // The clip is set before the transform because it is in picture pixels and needs only the
        // shift to the layer: with the area at (30, 40), picture pixel (35, 42) is layer pixel (5,
        // 2).
        if (dc_.clip)
            onLayer.setClipRegion(dc_.clip->translated(-area.topLeft()));
        onLayer.setTransform(sourceToPicture *
                             QTransform::fromTranslate(-area.left(), -area.top()));
        onLayer.drawImage(source, image.convertToFormat(QImage::Format_RGB32), source);
    }
    painter_.end(); // the picture's pixels are written directly below
    combineBitwise(layer, area, rop);
    painter_.begin(&picture_);
    restorePainterSettings();
}

void Player::combineBitwise(const QImage &layer, const QRect &area, quint32 rop)
{
    const QRgb unchanged = rop == RopSrcAnd ? 0xffffff : 0;
    for (int y = 0; y < area.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(picture_.scanLine(area.top() + y)) + area.left();
        for (int x = 0; x < area.width(); ++x) {
            if (qAlpha(from[x]) == 0 || (from[x] & 0xffffff) == unchanged)
                continue;
            // Premultiplied colours turn into colours on white by adding what the alpha lacks: red
            // 100 at alpha 128 becomes 100 + 127 = 227, and a fully transparent pixel becomes
            // white.
            const int paper = 255 - qAlpha(to[x]); // premultiplied over white
            const QRgb under =
                qRgb(qRed(to[x]) + paper, qGreen(to[x]) + paper, qBlue(to[x]) + paper);
            const QRgb bits = rop == RopSrcAnd     ? under & from[x]
                              : rop == RopSrcPaint ? under | from[x]
                                                   : under ^ from[x];
            // Exclusive or of two opaque pixels clears the alpha bits, so they are set again for
            // all three operations.
            to[x] = bits | 0xff000000;
        }
    }
}

// Takes device pixels, so the world and page mappings are left out; fillLogicalRegion() applies
// them. Both paint at once, even while a path is being recorded.
void Player::fillRegion(const QRegion &devicePixels, const Brush &brush)
{
    applyClip();
    QPainterPath area;
    area.addRegion(devicePixels);
    const QPainterPath path = deviceToPicture_.map(area);
    spend(path.controlPointRect());
    fillWithBrush(path, brush);
}

void Player::fillLogicalRegion(const QRegion &logical, const Brush &brush)
{
    applyClip();
    QPainterPath area;
    area.addRegion(logical);
    const QPainterPath path = logicalToPicture().map(area);
    spend(path.controlPointRect());
    fillWithBrush(path, brush);
}

void Player::combineClip(const QRegion &area, int mode)
{
    // Expects the area in picture pixels. No clip counts as the whole picture, so that subtracting
    // from it or intersecting with it has something to work on.
    const QRegion current = dc_.clip.value_or(QRegion(picture_.rect()));
    switch (mode) {
    case ClipAnd: dc_.clip = current.intersected(area); break;
    case ClipOr: dc_.clip = current.united(area); break;
    case ClipXor: dc_.clip = current.xored(area); break;
    case ClipDiff: dc_.clip = current.subtracted(area); break;
    case ClipCopy: dc_.clip = area; break;
    default: return;
    }
    clipDirty_ = true;
}

namespace {

// A logical rectangle as whole picture pixels, the way the device clips: left and top inside,
// right and bottom outside.
QRect pixelRect(const QRectF &picture)
{
    // The limits keep the rounded values well within an int, however far out the rectangle
    // reaches.
    const QRectF r = picture.normalized().intersected(QRectF(-1e8, -1e8, 2e8, 2e8));
    // QRect counts its second corner as inside, hence the minus one: edges at 10 and 20 give
    // pixels 10 to 19, and a neighbour starting at 20 neither overlaps nor leaves a gap.
    return QRect(QPoint(qRound(r.left()), qRound(r.top())),
                 QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1));
}

} // namespace

void Player::intersectClip(const QRectF &logical)
{
    combineClip(pixelRect(logicalToPicture().mapRect(logical)), ClipAnd);
}

void Player::excludeClip(const QRectF &logical)
{
    combineClip(pixelRect(logicalToPicture().mapRect(logical)), ClipDiff);
}

void Player::selectClip(const std::optional<QRegion> &devicePixels, int mode)
{
    if (!devicePixels) {
        // Copying without a region removes the clip altogether; with any other mode a missing
        // region changes nothing.
        if (mode == ClipCopy) {
            dc_.clip.reset();
            clipDirty_ = true;
        }
        return;
    }
    std::vector<QRect> rects;
    // Each rectangle is mapped and rounded by itself, and since shared edges round alike, touching
    // rectangles still touch in the picture.
    for (const QRect &r : *devicePixels)
        rects.push_back(pixelRect(deviceToPicture_.mapRect(QRectF(r))));
    combineClip(unitedRects(rects), mode);
}

void Player::selectLogicalClip(const std::optional<QRegion> &logical, int mode)
{
    if (!logical) {
        selectClip(std::nullopt, mode);
        return;
    }
    std::vector<QRect> rects;
    for (const QRect &r : *logical)
        rects.push_back(pixelRect(logicalToPicture().mapRect(QRectF(r))));
    combineClip(unitedRects(rects), mode);
}

void Player::offsetClip(QPointF logical)
{
    if (!dc_.clip)
        return;
    const QTransform t = logicalToPicture();
    // Subtracting the mapped origin takes the translation out and leaves scale and rotation: at a
    // scale of 2, an offset of 5 units moves the clip by 10 pixels.
    const QPointF shift = t.map(logical) - t.map(QPointF());
    dc_.clip->translate(qRound(std::clamp(shift.x(), -1e8, 1e8)),
                        qRound(std::clamp(shift.y(), -1e8, 1e8)));
    clipDirty_ = true;
}

// Until the path is finished, aborted or made the clip, draw() and appendToFigure() collect into
// it instead of painting. A path still being recorded is discarded.
void Player::beginPath()
{
    inPath_ = true;
    figureOpen_ = false;
    path_ = QPainterPath();
}

void Player::abortPath()
{
    inPath_ = false;
    path_ = QPainterPath();
}

void Player::closeFigure()
{
    if (!inPath_)
        return;
    path_.closeSubpath();
    figureOpen_ = false;
}

void Player::finishPath(bool fill, bool stroke)
{
    inPath_ = false;
    const QPainterPath path = std::exchange(path_, QPainterPath());
    // The recorded path is already in picture pixels, so it goes straight to paint(); draw() would
    // map it a second time.
    if (!path.isEmpty())
        paint(path, fill, stroke);
}

void Player::selectClipPath(int mode)
{
    inPath_ = false;
    QPainterPath path = std::exchange(path_, QPainterPath());
    path.setFillRule(dc_.fillRule);
    combineClip(pixelsInside(path), mode);
}

// The pixels of the picture inside a path. The region is made from the part of the path over the
// picture, since a region spans every row its polygon spans; a path of very many corners counts
// as its bounding box, whose region could otherwise need a rectangle for every crossing of every
// row.
QRegion Player::pixelsInside(const QPainterPath &path) const
{
    constexpr int mostCorners = 256;
    // One pixel more on every side keeps the cut edges of the path outside the picture.
    const QRectF frame = QRectF(picture_.rect()).adjusted(-1, -1, 1, 1);
    const QRectF bounds = path.controlPointRect();
    if (!finite(bounds))
        return {};
    if (path.elementCount() > mostCorners)
        return QRegion(bounds.intersected(frame).toAlignedRect());
    QPainterPath window;
    window.addRect(frame);
    // Intersecting paths is costly, so a path that lies within the frame is used as it is.
    const QPainterPath visible = frame.contains(bounds) ? path : path.intersected(window);
    return QRegion(visible.toFillPolygon().toPolygon(), path.fillRule());
}

// Nothing needs doing here, as paint() and pixelsInside() both take curves and flatten them where
// they must.
void Player::flattenPath() {}

void Player::widenPath()
{
    // The recorded path and the width from qtPen() are both in picture pixels, so the outline fits
    // without further mapping.
    QPainterPathStroker stroker(qtPen());
    path_ = stroker.createStroke(path_);
    path_.setFillRule(Qt::WindingFill);
}

} // namespace gdi
