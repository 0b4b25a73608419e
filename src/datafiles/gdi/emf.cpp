// Enhanced metafiles: 32-bit records of type and size, played on the player.
#include "datafiles/gdi/metafile.h"

#include "datafiles/error.h"
#include "datafiles/gdi/charset.h"
#include "datafiles/gdi/dib.h"
#include "datafiles/gdi/player.h"
#include "datafiles/gdi/record.h"

#include <cmath>
#include <optional>
#include <vector>

namespace gdi {

namespace {

constexpr const char *fileKind = "Enhanced metafile";
// The four bytes 20 45 4D 46 in file order, read as one little-endian number.
constexpr quint32 signature = 0x464D4520; // " EMF"
// readLayout reads fields up to offset 84, four bytes each, so a header of 88 bytes covers them
// all. The finer device size at 100 and 104 lies beyond it and has its own check.
constexpr qint64 smallestHeader = 88;
// The type and the size, four bytes each, which a record without any data still has.
constexpr qint64 smallestRecord = 8;

// Header and EndOfFile are handled by readLayout and forEachRecord; the other types are cases of
// EmfPlayer::play, where a type that is not listed falls to the default and is skipped.
enum Type : quint32 {
    Header = 1,
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolylineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    EndOfFile = 14,
    SetPixelV = 15,
    SetMapModeRecord = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    OffsetClipRgn = 26,
    MoveToEx = 27,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    ScaleViewportExtEx = 31,
    ScaleWindowExtEx = 32,
    SaveDc = 33,
    RestoreDc = 34,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    AngleArc = 41,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    CreatePalette = 49,
    LineTo = 54,
    ArcTo = 55,
    PolyDraw = 56,
    SetArcDirection = 57,
    BeginPath = 59,
    EndPath = 60,
    CloseFigure = 61,
    FillPath = 62,
    StrokeAndFillPath = 63,
    StrokePath = 64,
    FlattenPath = 65,
    WidenPath = 66,
    SelectClipPath = 67,
    AbortPath = 68,
    FillRgn = 71,
    PaintRgn = 74,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchBlt = 77,
    SetDiBitsToDevice = 80,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    PolyDraw16 = 92,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
};

// Set in an object index that means a stock object rather than an entry of the file's own table;
// the other 31 bits are the stock object's number.
constexpr quint32 stockObjectFlag = 0x80000000;

// What readLayout takes from the header. `bytes` is a view and owns nothing, so the array given to
// readLayout must outlive the Layout; in decodeEmf it is the caller's argument, which lives
// through the whole call.
struct Layout {
    QRectF frame;        // 0.01 mm
    QSizeF devicePixels; // the reference device
    QSizeF deviceMillimetres;
    quint16 handleCount = 0;
    // The file, and where its records start. Every record up to the end record has been checked
    // against the file's end; they are walked again to be played rather than listed, as a list of
    // records of a few bytes each would take several times the file's memory.
    QByteArrayView bytes;
    // The size of the header, as the header is itself the first record; the walk starts behind it
    // and never visits it.
    qint64 recordsAt = 0;
};

// Calls `visit` with each record from `at` on, up to the end record, checking each against the
// file's end before it is visited.
template <typename Visit>
void forEachRecord(QByteArrayView bytes, qint64 at, Visit visit)
{
    const Record file(bytes, 0, fileKind);
    for (;;) {
        // The last record ended exactly at the end of the file, so this is a missing end record
        // and not a record cut short.
        if (at == file.size())
            throw DataError("Enhanced metafile ends without its end record");
        // The type and the size must lie in the file before either is read.
        if (!file.has(at, smallestRecord))
            throw DataError(
                QStringLiteral("Enhanced metafile record at offset %1 overruns the file").arg(at));
        // Held in 64 bits, so that adding a size of up to 4 GB to the offset cannot wrap round.
        const qint64 size = file.u32(at + 4);
        // A size of 0 would keep the walk at the same offset for ever, and one of 1 to 7 would
        // start the next record inside this one's own type and size.
        if (size < smallestRecord || size % 4 != 0)
            throw DataError(
                QStringLiteral("Enhanced metafile record at offset %1 has an impossible size")
                    .arg(at));
        if (!file.has(at, size))
            throw DataError(
                QStringLiteral("Enhanced metafile record at offset %1 overruns the file").arg(at));
        // The end record has passed the same size checks but is not visited. Whatever follows it
        // in the file is not looked at.
        if (file.u32(at) == EndOfFile)
            return;
        // The visitor gets a Record of just these bytes, so its offsets count from the record's
        // start, while `at` tells where it lies in the file. The Record is a temporary and is gone
        // when the visit returns.
        visit(Record(file.bytes(at, size), at, fileKind));
        at += size;
    }
}

// The header and where the records start, each record checked against the file's end before
// anything is allocated for the picture.
Layout readLayout(const QByteArray &bytes)
{
    const Record file(bytes, 0, fileKind);
    // The length is tested first, so that the type and the fixed fields below are read only from a
    // file that has them.
    if (!file.has(0, smallestHeader) || file.u32(0) != Header)
        throw DataError("Not an enhanced metafile");
    const qint64 headerSize = file.u32(4);
    if (file.u32(40) != signature)
        throw DataError("Not an enhanced metafile");
    // The records start where the header says it ends, so a size below 88 would put them inside
    // the fields read here.
    if (headerSize < smallestHeader || !file.has(0, headerSize))
        throw DataError("Enhanced metafile header has an impossible size");
    const qint64 declaredBytes = file.u32(48);
    const qint64 declaredRecords = file.u32(52);
    // Only a file shorter than declared is refused; extra bytes at its end do no harm, as the walk
    // stops at the end record.
    if (declaredBytes > bytes.size())
        throw DataError(
            QStringLiteral(
                "Enhanced metafile is truncated: its header gives %1 bytes, the file has %2")
                .arg(declaredBytes)
                .arg(bytes.size()));
    // A record takes at least 8 bytes, so a file of 800 bytes holds at most 100 and a claim of 101
    // is refused. The count is used for nothing else: the end record ends the walk.
    if (declaredRecords > bytes.size() / smallestRecord)
        throw DataError(
            QStringLiteral(
                "Enhanced metafile header claims %1 records, more than its %2 bytes can hold")
                .arg(declaredRecords)
                .arg(bytes.size()));

    Layout layout;
    // Built from two corners as they stand in the file, left and top, then right and bottom. They
    // may come the wrong way round, so decodeEmf normalizes the frame before it measures it.
    layout.frame = QRectF(QPointF(file.i32(24), file.i32(28)), QPointF(file.i32(32), file.i32(36)));
    layout.handleCount = file.u16(56);
    layout.devicePixels = QSizeF(file.i32(72), file.i32(76));
    layout.deviceMillimetres = QSizeF(file.i32(80), file.i32(84));
    // A header of at least 108 bytes also gives the device's size in micrometres, which replaces
    // the whole millimetres when both numbers are positive: 527040 becomes 527.04 mm.
    if (headerSize >= 108 && file.i32(100) > 0 && file.i32(104) > 0)
        layout.deviceMillimetres = QSizeF(file.i32(100) / 1000.0, file.i32(104) / 1000.0);
    layout.bytes = bytes;
    layout.recordsAt = headerSize;
    // The visitor does nothing, as the walk is made for its checks, which throw at the first bad
    // record. They cover only the type and size of each record; its contents are first read when
    // it is played.
    forEachRecord(layout.bytes, layout.recordsAt, [](const Record &) {});
    return layout;
}

// Plays the records of one file. Offsets are from the record's start, past its type and size.
class EmfPlayer {
public:
    // The table is sized by the header's handle count. The player is kept by reference and must
    // outlive this object.
    EmfPlayer(Player &player, quint16 handleCount) : player_(player), objects_(handleCount) {}

    // Draws one record, or changes the state that later records draw with, so the records must
    // come in file order on one and the same EmfPlayer. The private helpers read the current
    // record through r_ and may be called only from here.
    void play(const Record &r)
    {
        r_ = &r;
        DeviceContext &dc = player_.dc();
        switch (r.u32(0)) {
        // In these records a bounds rectangle fills bytes 8 to 23 and is not used; the point count
        // is at 24 and the points start at 28.
        case PolyBezier: player_.polyBezier(points32(24)); break;
        case Polygon: player_.polygon(points32(24)); break;
        case Polyline: player_.polyline(points32(24)); break;
        case PolyBezierTo: player_.polyBezierTo(points32(24)); break;
        case PolylineTo: player_.polylineTo(points32(24)); break;
        case PolyBezier16: player_.polyBezier(points16(24)); break;
        case Polygon16: player_.polygon(points16(24)); break;
        case Polyline16: player_.polyline(points16(24)); break;
        case PolyBezierTo16: player_.polyBezierTo(points16(24)); break;
        case PolylineTo16: player_.polylineTo(points16(24)); break;
        // The argument is the size of one point in bytes: 8 for two 32-bit coordinates, 4 for two
        // 16-bit ones.
        case PolyPolyline: player_.polyPolyline(polyPoints(8)); break;
        case PolyPolygon: player_.polyPolygon(polyPoints(8)); break;
        case PolyPolyline16: player_.polyPolyline(polyPoints(4)); break;
        case PolyPolygon16: player_.polyPolygon(polyPoints(4)); break;
        case PolyDraw: polyDraw(8); break;
        case PolyDraw16: polyDraw(4); break;
        case SetWindowExtEx: player_.setWindowExt(QSizeF(r.i32(8), r.i32(12))); break;
        case SetWindowOrgEx: player_.setWindowOrg(point(8)); break;
        case SetViewportExtEx: player_.setViewportExt(QSizeF(r.i32(8), r.i32(12))); break;
        case SetViewportOrgEx: player_.setViewportOrg(point(8)); break;
        case ScaleWindowExtEx: player_.setWindowExt(scaled(dc.windowExt)); break;
        case ScaleViewportExtEx: player_.setViewportExt(scaled(dc.viewportExt)); break;
        case SetPixelV: player_.setPixel(point(8), r.colour(16)); break;
        case SetMapModeRecord: player_.setMapMode(int(r.u32(8))); break;
        // Any value other than opaque counts as transparent, just as any fill mode other than
        // winding counts as alternate below.
        case SetBkMode: dc.opaqueBackground = r.u32(8) == BackgroundOpaque; break;
        case SetPolyFillMode:
            dc.fillRule = r.u32(8) == FillWinding ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case SetTextAlign: dc.textAlign = r.u32(8); break;
        case SetTextColor: dc.textColour = r.colour(8); break;
        case SetBkColor: dc.backgroundColour = r.colour(8); break;
        case SetArcDirection: dc.clockwiseArcs = r.u32(8) == ArcsClockwise; break;
        case OffsetClipRgn: player_.offsetClip(point(8)); break;
        case MoveToEx: player_.moveTo(point(8)); break;
        case LineTo: player_.lineTo(point(8)); break;
        case ExcludeClipRect: player_.excludeClip(rect(8)); break;
        case IntersectClipRect: player_.intersectClip(rect(8)); break;
        case SaveDc: player_.saveDc(); break;
        case RestoreDc: player_.restoreDc(r.i32(8)); break;
        case SetWorldTransform: player_.modifyWorldTransform(xform(8), WorldSet); break;
        // The mode follows the matrix, whose six floats fill bytes 8 to 31.
        case ModifyWorldTransform: player_.modifyWorldTransform(xform(8), int(r.u32(32))); break;
        case SelectObject: selectObject(r.u32(8)); break;
        case DeleteObject: objects_.erase(r.u32(8)); break;
        case CreatePen: createPen(); break;
        case ExtCreatePen: extCreatePen(); break;
        case CreateBrushIndirect: createBrush(); break;
        case CreateDibPatternBrushPt: createPatternBrush(false); break;
        case CreateMonoBrush: createPatternBrush(true); break;
        case ExtCreateFontIndirectW: createFont(); break;
        // An empty Palette takes the index, so that the table has an object there when a later
        // record selects or deletes it; the colours in the record are not read.
        case CreatePalette: objects_.put(r.u32(8), Palette{}); break;
        case AngleArc: player_.angleArc(point(8), r.u32(16), r.f32(20), r.f32(24)); break;
        case Ellipse: player_.ellipse(rect(8)); break;
        case Rectangle: player_.rectangle(rect(8)); break;
        case RoundRect: player_.roundRect(rect(8), QSizeF(r.i32(24), r.i32(28))); break;
        // The four arc records share one layout: the ellipse's rectangle at 8, then the points
        // that fix the arc's start and end at 24 and 32. They differ only in what is drawn with
        // the arc.
        case Arc: player_.arc(rect(8), point(24), point(32), ArcKind::Arc); break;
        case ArcTo: player_.arc(rect(8), point(24), point(32), ArcKind::ArcTo); break;
        case Chord: player_.arc(rect(8), point(24), point(32), ArcKind::Chord); break;
        case Pie: player_.arc(rect(8), point(24), point(32), ArcKind::Pie); break;
        case BeginPath: player_.beginPath(); break;
        case EndPath: player_.endPath(); break;
        case CloseFigure: player_.closeFigure(); break;
        case FillPath: player_.fillPath(); break;
        case StrokeAndFillPath: player_.strokeAndFillPath(); break;
        case StrokePath: player_.strokePath(); break;
        case FlattenPath: player_.flattenPath(); break;
        case WidenPath: player_.widenPath(); break;
        case AbortPath: player_.abortPath(); break;
        case SelectClipPath: player_.selectClipPath(int(r.u32(8))); break;
        case ExtSelectClipRgn: extSelectClipRgn(); break;
        case FillRgn: fillRgn(); break;
        // The arguments are the offsets of the region's size and of its data. Here the data
        // follows the size directly; FillRgn and ExtSelectClipRgn have another field between the
        // two.
        case PaintRgn: player_.fillLogicalRegion(region(24, 28), dc.brush); break;
        case BitBlt: bitBlt(false); break;
        case StretchBlt: bitBlt(true); break;
        case StretchDiBits: stretchDiBits(); break;
        case SetDiBitsToDevice: setDiBitsToDevice(); break;
        case ExtTextOutW: extTextOut(true); break;
        case ExtTextOutA: extTextOut(false); break;
        default: break; // comments, palettes and device settings that change nothing drawn
        }
    }

private:
    QPointF point(qint64 at) const { return QPointF(r_->i32(at), r_->i32(at + 4)); }
    QRectF rect(qint64 at) const { return QRectF(point(at), point(at + 8)); }
    // The file's order of the six floats, four for the matrix and two for the shift, is also that
    // of QTransform's constructor.
    QTransform xform(qint64 at) const
    {
        return QTransform(r_->f32(at), r_->f32(at + 4), r_->f32(at + 8), r_->f32(at + 12),
                          r_->f32(at + 16), r_->f32(at + 20));
    }
    // The extent times a fraction for each axis: the numerators are at 8 and 16, the denominators
    // at 12 and 20. A width of 1000 with 1 and 2 becomes 500. The product is a double, so nothing
    // is cut off, and a zero denominator on either axis leaves both extents as they were.
    QSizeF scaled(QSizeF ext) const
    {
        const qint32 xDenominator = r_->i32(12), yDenominator = r_->i32(20);
        if (xDenominator == 0 || yDenominator == 0)
            return ext;
        return QSizeF(ext.width() * r_->i32(8) / xDenominator,
                      ext.height() * r_->i32(16) / yDenominator);
    }

    // `count` points of `pointSize` bytes (two 16- or 32-bit coordinates) from `at`.
    QPolygonF pointsAt(qint64 at, qint64 count, int pointSize) const
    {
        // The count comes from the file, so it is checked against the record before memory is
        // reserved for it. Count and size are multiplied in 64 bits and cannot overflow.
        r_->require(at, count * pointSize);
        QPolygonF polygon;
        polygon.reserve(count);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 p = at + i * pointSize;
            polygon.append(pointSize == 8 ? QPointF(r_->i32(p), r_->i32(p + 4))
                                          : QPointF(r_->i16(p), r_->i16(p + 2)));
        }
        return polygon;
    }
    QPolygonF points32(qint64 countAt) const { return pointsAt(countAt + 4, r_->u32(countAt), 8); }
    QPolygonF points16(qint64 countAt) const { return pointsAt(countAt + 4, r_->u32(countAt), 4); }

    // Bounds, the number of polygons, the number of points, each polygon's count, the points.
    std::vector<QPolygonF> polyPoints(int pointSize) const
    {
        // With 2 polygons of 16-bit points, the counts are at 32 and 36 and the points start at
        // 40.
        const qint64 polygons = r_->u32(24);
        const qint64 total = r_->u32(28);
        r_->require(32, polygons * 4 + total * pointSize);
        std::vector<QPolygonF> result;
        qint64 at = 32 + polygons * 4;
        qint64 used = 0;
        for (qint64 i = 0; i < polygons; ++i) {
            const qint64 count = r_->u32(32 + i * 4);
            // Each count is held against the points still left: with 5 in all and 3 used, a second
            // count of 3 is refused, as only 2 remain. Counts that add up to less than the total
            // are accepted.
            if (count > total - used)
                r_->fail("has more points in its polygons than in all");
            result.push_back(pointsAt(at, count, pointSize));
            at += count * pointSize;
            used += count;
        }
        return result;
    }

    void polyDraw(int pointSize)
    {
        const qint64 count = r_->u32(24);
        const QPolygonF points = pointsAt(28, count, pointSize);
        // One type byte for each point follows the last point: 5 points of 4 bytes start at 28, so
        // their types start at 48.
        const QByteArrayView types = r_->bytes(28 + count * pointSize, count);
        player_.polyDraw(points, std::vector<quint8>(types.begin(), types.end()));
    }

    void selectObject(quint32 index)
    {
        // For example, 0x80000005 asks for stock object 5. An index with no entry in the table
        // leaves the current selection as it is.
        if (index & stockObjectFlag) {
            player_.select(stockObject(index & ~stockObjectFlag));
        } else if (const Object *object = objects_.get(index)) {
            player_.select(*object);
        }
    }

    void createPen()
    {
        const quint32 style = r_->u32(12);
        // The width is stored as a point, of which only x, at 16, counts. The pen is never marked
        // cosmetic here, whatever its style word says.
        objects_.put(r_->u32(8),
                     Pen{style, double(std::abs(r_->i32(16))), r_->colour(24), false, {}});
    }

    // A pen of the extended kind: geometric ones have a width and may have a dash pattern,
    // cosmetic ones are one pixel wide.
    void extCreatePen()
    {
        const quint32 style = r_->u32(28);
        Pen pen{style, double(r_->u32(32)), r_->colour(40), (style & penTypeMask) == 0, {}};
        // Only the line style is replaced; end cap, join and type stay, so 0x00010200 becomes
        // 0x00010205.
        if (r_->u32(36) == BrushNull) // a hollow brush draws nothing
            pen.style = (pen.style & ~penStyleMask) | PenNull;
        const qint64 entries = r_->u32(48);
        // The dash lengths are read only for a user style, and the count is checked against the
        // record before the loop relies on it.
        if ((style & penStyleMask) == PenUserStyle) {
            r_->require(52, entries * 4);
            for (qint64 i = 0; i < entries; ++i)
                pen.dashes.push_back(r_->u32(52 + i * 4));
        }
        objects_.put(r_->u32(8), pen);
    }

    void createBrush()
    {
        const QColor colour = r_->colour(16);
        // The hatch is handed over as a function, so the field at 20 is read only if logicalBrush
        // calls for it.
        objects_.put(r_->u32(8), logicalBrush(r_->u32(12), colour, [this] { return r_->u32(20); }));
    }

    // Four numbers in a row from `fieldsAt`: offset and size of the header with its colour table,
    // then offset and size of the pixels. The offsets count from the record's start.
    std::optional<Bitmap> dibAt(qint64 fieldsAt, quint32 colourUse) const
    {
        const QByteArrayView info = r_->bytes(r_->u32(fieldsAt), r_->u32(fieldsAt + 4));
        const QByteArrayView bits = r_->bytes(r_->u32(fieldsAt + 8), r_->u32(fieldsAt + 12));
        return decodeDib(info, bits, colourUse);
    }

    void createPatternBrush(bool monochrome)
    {
        // A bitmap that cannot be shown still gives a brush, with a null image. Without an entry,
        // selecting this index would leave the brush selected before in use.
        const std::optional<Bitmap> dib = dibAt(16, r_->u32(12));
        objects_.put(r_->u32(8), Brush{Brush::Kind::Pattern, Qt::black, 0,
                                       dib ? dib->image : QImage(), monochrome});
    }

    void createFont()
    {
        const Record &r = *r_;
        Font font;
        font.height = r.i32(12);
        font.escapement = r.i32(20);
        font.weight = r.i32(28);
        font.italic = r.u8(32);
        font.underline = r.u8(33);
        font.strikeOut = r.u8(34);
        font.charset = r.u8(35);
        font.pitchAndFamily = r.u8(39);
        // The name is a fixed field of 32 UTF-16 units. It ends at the first zero, or takes all 32
        // when there is none.
        const QByteArrayView face = r.bytes(40, 64);
        font.face = QString::fromUtf16(reinterpret_cast<const char16_t *>(face.data()), 32);
        font.face.truncate(font.face.indexOf(QChar(0)) < 0 ? 32 : font.face.indexOf(QChar(0)));
        objects_.put(r.u32(8), font);
    }

    // Region data: a header of 32 bytes with the number of rectangles, then the rectangles.
    QRegion region(qint64 sizeAt, qint64 dataAt) const
    {
        const qint64 size = r_->u32(sizeAt);
        r_->require(dataAt, size);
        // Too short for its own header, so the region is empty.
        if (size < 32)
            return {};
        const qint64 count = r_->u32(dataAt + 8);
        r_->require(dataAt + 32, count * 16);
        std::vector<QRect> rects;
        for (qint64 i = 0; i < count; ++i) {
            // Bounded as the player bounds picture pixels, so that no rectangle is wider or taller
            // than an int can count.
            const QRectF r =
                rect(dataAt + 32 + i * 16).normalized().intersected(QRectF(-1e8, -1e8, 2e8, 2e8));
            // The file's right and bottom edges lie just outside the rectangle, while QRect's
            // second corner lies inside, hence the 1 taken off: edges 10 and 20 give columns 10 to
            // 19. Rectangles without area are left out.
            if (r.width() > 0 && r.height() > 0)
                rects.push_back(QRect(QPoint(int(r.left()), int(r.top())),
                                      QPoint(int(r.right()) - 1, int(r.bottom()) - 1)));
        }
        return unitedRects(rects);
    }

    void extSelectClipRgn()
    {
        const int mode = int(r_->u32(12));
        // No region data at all is passed on as nullopt, which the player can tell from a region
        // that is there but empty.
        if (r_->u32(8) == 0) {
            player_.selectClip(std::nullopt, mode);
            return;
        }
        player_.selectClip(region(8, 16), mode);
    }

    void fillRgn()
    {
        const quint32 index = r_->u32(28);
        const Object object = index & stockObjectFlag
                                  ? stockObject(index & ~stockObjectFlag)
                                  : (objects_.get(index) ? *objects_.get(index) : Object{});
        // An index that leads to a pen, a font or another kind of object draws nothing.
        if (const auto *brush = std::get_if<Brush>(&object))
            player_.fillLogicalRegion(region(24, 32), *brush);
    }

    // Block transfers: a destination in logical units and, when a bitmap comes along, a source
    // rectangle in the bitmap's pixels, counted from its top.
    void bitBlt(bool stretch)
    {
        const Record &r = *r_;
        const QRectF dest(point(24), QSizeF(r.i32(32), r.i32(36)));
        const quint32 rop = r.u32(40);
        // The size of the bitmap's header is zero, so the record brings no bitmap, and the
        // operation has only the destination to work on, as a pattern copy or a blackness fill
        // does.
        if (r.u32(88) == 0) {
            player_.bitmap(dest, {}, {}, rop);
            return;
        }
        const std::optional<Bitmap> dib = dibAt(84, r.u32(80));
        // A bitmap that came along but cannot be shown draws nothing; going on with an empty image
        // would mix it up with the case above.
        if (!dib)
            return;
        const QTransform sourceXform = xform(52);
        // Only the stretching record has a source size, at 100 and 104. The plain one takes the
        // destination's size, which the source transform then scales: 40 by 20 at a scale of 0.5
        // reads 20 by 10 pixels.
        const QSizeF sourceSize = stretch ? QSizeF(r.i32(100), r.i32(104)) : dest.size();
        const QPointF sourceAt = sourceXform.map(point(44));
        player_.bitmap(dest, dib->image,
                       QRectF(sourceAt, QSizeF(sourceSize.width() * sourceXform.m11(),
                                               sourceSize.height() * sourceXform.m22())),
                       rop);
    }

    void stretchDiBits()
    {
        const Record &r = *r_;
        const std::optional<Bitmap> dib = dibAt(48, r.u32(64));
        if (!dib)
            return;
        const QRectF dest(point(24), QSizeF(r.i32(72), r.i32(76)));
        const QRectF source(point(32), QSizeF(r.i32(40), r.i32(44)));
        // In a bottom-up bitmap 100 rows high, a source at y 10 with height 20 starts at row 100 -
        // 10 - 20 = 70 of the decoded image.
        player_.bitmap(dest, dib->image, sourceFromBottom(*dib, source), r.u32(68));
    }

    void setDiBitsToDevice()
    {
        const Record &r = *r_;
        const std::optional<Bitmap> dib = dibAt(48, r.u32(64));
        if (!dib)
            return;
        // One size serves both source and destination, and the record names no raster operation,
        // so the pixels are simply copied.
        const QSizeF size(r.i32(40), r.i32(44));
        player_.bitmap(QRectF(point(24), size), dib->image,
                       sourceFromBottom(*dib, QRectF(point(32), size)), RopSrcCopy);
    }

    // The text's reference point, its characters (UTF-16, or bytes in the font's character set),
    // options, a rectangle and one advance per character.
    void extTextOut(bool wide)
    {
        const Record &r = *r_;
        const qint64 count = r.u32(44);
        const qint64 stringAt = r.u32(48);
        const quint32 options = r.u32(52);
        const QByteArrayView raw = r.bytes(stringAt, count * (wide ? 2 : 1));
        // Bytes are decoded by the character set of the font selected at this moment, so the
        // font's records must have been played before.
        const QString text =
            wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.data()), count)
                 : decodeAnsi(raw, player_.dc().font.charset);
        std::vector<double> advances;
        const qint64 dxAt = r.u32(72);
        // With vertical advances each character has a pair of numbers, 8 bytes, of which only the
        // horizontal one is read: the third character's is at dxAt + 16.
        const int stride = options & TextVerticalAdvances ? 8 : 4;
        // Advances that are absent or overrun the record are no error; the text is then drawn
        // without them.
        if (dxAt != 0 && r.has(dxAt, count * stride))
            for (qint64 i = 0; i < count; ++i)
                advances.push_back(r.i32(dxAt + i * stride));
        // Advances belong to characters by position. Where decoding gave another number of
        // characters than the record counts, they would fall on the wrong ones, so all are
        // dropped.
        if (advances.size() != std::size_t(text.size()))
            advances.clear();
        const QRectF box = rect(56);
        player_.text(point(36), text, advances, options,
                     box.isEmpty() ? std::nullopt : std::optional<QRectF>(box));
    }

    Player &player_;
    ObjectTable objects_;
    // Set at the start of each play() and valid only until it returns, as the record it points to
    // is a temporary of the walk.
    const Record *r_ = nullptr;
};

} // namespace

} // namespace gdi

// The natural size is the frame, in hundredths of a millimetre, at 96 dots per inch; the frame's
// place on the reference device fixes where device pixels land on the picture.
QImage decodeEmf(const QByteArray &bytes)
{
    using namespace gdi;
    const Layout layout = readLayout(bytes);
    const QRectF frame = layout.frame.normalized();
    // The frame is in hundredths of a millimetre, 2540 to the inch, so one of 5080 by 2540 asks
    // for 192 by 96 pixels.
    QImage picture = blankPicture(frame.size() * (96 / 2540.0), "Enhanced metafile");
    // Stands when the header gives no usable device size: the device then has the picture's own 96
    // dots per inch.
    QSizeF pixelsPerMm(96 / 25.4, 96 / 25.4);
    if (layout.devicePixels.width() > 0 && layout.devicePixels.height() > 0 &&
        layout.deviceMillimetres.width() > 0 && layout.deviceMillimetres.height() > 0)
        pixelsPerMm = QSizeF(layout.devicePixels.width() / layout.deviceMillimetres.width(),
                             layout.devicePixels.height() / layout.deviceMillimetres.height());
    // The frame in device pixels: on a device of 1920 pixels over 480 mm, 4 to the millimetre, a
    // frame 5080 wide is 50.8 mm or 203.2 pixels.
    const QRectF frameOnDevice(
        frame.left() / 100 * pixelsPerMm.width(), frame.top() / 100 * pixelsPerMm.height(),
        frame.width() / 100 * pixelsPerMm.width(), frame.height() / 100 * pixelsPerMm.height());
    // Taken from the picture's real size in whole pixels, so that the frame fills it exactly. For
    // 192 picture pixels and 203.2 device pixels the scale is about 0.945.
    const double sx = picture.width() / frameOnDevice.width();
    const double sy = picture.height() / frameOnDevice.height();
    // The shift brings the frame's top left corner to the picture's 0, 0, wherever the frame lies
    // on the device.
    const QTransform deviceToPicture(sx, 0, 0, sy, -frameOnDevice.left() * sx,
                                     -frameOnDevice.top() * sy);

    Player player(picture, deviceToPicture, pixelsPerMm);
    EmfPlayer emf(player, layout.handleCount);
    // The second walk, now to play. One EmfPlayer takes all the records, since objects made by one
    // are selected by later ones. An exception on the way leaves the function, and no half-drawn
    // picture is returned.
    forEachRecord(layout.bytes, layout.recordsAt, [&](const Record &record) { emf.play(record); });
    return picture;
}
