// Windows metafiles: 16-bit records of function number and parameters, played on the player.
#include "datafiles/gdi/metafile.h"

#include "datafiles/error.h"
#include "datafiles/gdi/charset.h"
#include "datafiles/gdi/dib.h"
#include "datafiles/gdi/player.h"
#include "datafiles/gdi/record.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace gdi {

namespace {

// Passed to each Record as the start of its error text, so a read past a record's end reports
// "Metafile record at offset 40 is too short for its parameters".
constexpr const char *fileKind = "Metafile";
constexpr quint32 placeableKey = 0x9AC6CDD7;
// These sizes are in bytes, while the file gives its own sizes in 16-bit words: the 18-byte header
// names itself as 9, and a record's size is doubled before use.
constexpr qint64 placeableHeaderSize = 22;
constexpr qint64 headerSize = 18;
constexpr qint64 recordHeaderSize = 6;

// The number at byte 4 of a record. Its high byte also matters to the bitmap records: hasBitmap()
// derives from it the size of a record that carries no bitmap.
enum Function : quint16 {
    EndOfFile = 0x0000,
    SetBkColor = 0x0201,
    SetBkMode = 0x0102,
    SetMapModeRecord = 0x0103,
    SetPolyFillMode = 0x0106,
    SetTextColor = 0x0209,
    SetTextAlign = 0x012E,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    OffsetWindowOrg = 0x020F,
    ScaleWindowExt = 0x0410,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Arc = 0x0817,
    Ellipse = 0x0418,
    Pie = 0x081A,
    Rectangle = 0x041B,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    SaveDc = 0x001E,
    SetPixel = 0x041F,
    OffsetClipRgn = 0x0220,
    TextOut = 0x0521,
    BitBlt = 0x0922,
    StretchBlt = 0x0B23,
    Polygon = 0x0324,
    Polyline = 0x0325,
    RestoreDc = 0x0127,
    FillRegion = 0x0228,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    Chord = 0x0830,
    ExtTextOut = 0x0A32,
    SetDibToDev = 0x0D33,
    PolyPolygon = 0x0538,
    DibBitBlt = 0x0940,
    DibStretchBlt = 0x0B41,
    DibCreatePatternBrush = 0x0142,
    StretchDib = 0x0F43,
    DeleteObject = 0x01F0,
    CreatePalette = 0x00F7,
    CreatePatternBrush = 0x01F9,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    CreateRegion = 0x06FF,
};

// What readLayout() learns before anything is drawn. The view borrows the caller's array, which
// must stay alive and unchanged until the last walk over the records is done.
struct Layout {
    std::optional<QRectF> placeableBounds;
    // Stays zero without a placeable header; pictureWindow() divides by it only when
    // placeableBounds is set, and readLayout() refuses a header that gives zero.
    double unitsPerInch = 0;
    // The file, and where its records start. Every record up to the end record has been checked
    // against the file's end; they are walked again to be played rather than listed, as a list of
    // records of a few bytes each would take several times the file's memory.
    QByteArrayView bytes;
    qint64 recordsAt = 0;
};

// Calls `visit` with each record from `at` on, up to the end record, checking each against the
// file's end before it is visited.
template <typename Visit>
void forEachRecord(QByteArrayView bytes, qint64 at, Visit visit)
{
    const Record file(bytes, 0, fileKind);
    for (;;) {
        if (at == file.size())
            throw DataError("Metafile ends without its end record");
        if (!file.has(at, recordHeaderSize))
            throw DataError(
                QStringLiteral("Metafile record at offset %1 overruns the file").arg(at));
        // The size counts 16-bit words and includes the record's own header. It is widened before
        // doubling, as twice a large 32-bit count would wrap and could pass the checks below.
        const qint64 size = qint64(file.u32(at)) * 2;
        // A record shorter than its own header is refused; a size of zero would also keep the loop
        // on the same record forever.
        if (size < recordHeaderSize)
            throw DataError(
                QStringLiteral("Metafile record at offset %1 has an impossible size").arg(at));
        if (!file.has(at, size))
            throw DataError(
                QStringLiteral("Metafile record at offset %1 overruns the file").arg(at));
        // The end record has passed the same size checks as the others but is not visited. Bytes
        // after it are ignored.
        if (file.u16(at + 4) == EndOfFile)
            return;
        // The visitor gets a temporary Record that views only this record's bytes, so reads are
        // limited to its end. It must not be kept after the visit returns.
        visit(Record(file.bytes(at, size), at, fileKind));
        at += size;
    }
}

// The file's headers and where its records start, each record checked against the file's end.
Layout readLayout(const QByteArray &bytes)
{
    const Record file(bytes, 0, fileKind);
    Layout layout;
    qint64 at = 0;
    // The placeable header is optional, and the ordinary header follows it. With it, that header
    // starts at byte 22 and the records at byte 40; without it, at bytes 0 and 18.
    if (file.has(0, 4) && file.u32(0) == placeableKey) {
        if (!file.has(0, placeableHeaderSize))
            throw DataError("Metafile is too short for its placeable header");
        // Stored as left, top, right, bottom, unlike the rectangles in most drawing records, which
        // run the other way.
        layout.placeableBounds =
            QRectF(QPointF(file.i16(6), file.i16(8)), QPointF(file.i16(10), file.i16(12)));
        layout.unitsPerInch = file.u16(14);
        if (layout.unitsPerInch == 0)
            throw DataError("Metafile's placeable header gives no units per inch");
        at = placeableHeaderSize;
    }
    if (!file.has(at, headerSize))
        throw DataError("Metafile is too short for its header");
    const quint16 type = file.u16(at);
    if ((type != 1 && type != 2) || file.u16(at + 2) != headerSize / 2)
        throw DataError("Not a Windows metafile");
    layout.bytes = bytes;
    layout.recordsAt = at + headerSize;
    // A walk with an empty visitor serves only for its checks: a broken record chain is refused
    // here, before a picture is allocated or a single record played.
    forEachRecord(layout.bytes, layout.recordsAt, [](const Record &) {});
    return layout;
}

// The window the records set up before they draw, for a file without the placeable header.
struct Window {
    int mapMode = MmText;
    QPointF org;
    std::optional<QSizeF> ext;
};

// Takes the first mapping mode, origin and extent found, each on its own and wherever it stands in
// the file; later ones take effect only when the records are played. Without an extent, ext stays
// empty and pictureWindow() refuses the file; the mode and origin fall back to MmText and (0, 0).
Window firstWindow(const Layout &layout)
{
    Window window;
    bool modeSeen = false, orgSeen = false;
    forEachRecord(layout.bytes, layout.recordsAt, [&](const Record &r) {
        const quint16 function = r.u16(4);
        if (function == SetMapModeRecord && !modeSeen) {
            window.mapMode = r.u16(6);
            modeSeen = true;
        } else if (function == SetWindowOrg && !orgSeen) {
            // Both records store y before x, so the second parameter, at byte 8, is the horizontal
            // value.
            window.org = QPointF(r.i16(8), r.i16(6));
            orgSeen = true;
        } else if (function == SetWindowExt && !window.ext) {
            window.ext = QSizeF(r.i16(8), r.i16(6));
        }
    });
    return window;
}

// Plays the records of one file. Parameters are 16-bit words after the record's header; many
// records list their coordinates last to first.
class WmfPlayer {
public:
    // The header's object count is not trusted: slots are numbered the same whatever it says.
    WmfPlayer(Player &player, bool placeable)
        : player_(player), objects_(0x10000), placeable_(placeable)
    {
    }

    // Carries out one record by handing its decoded parameters to the player or the object table.
    // r_ points at the visitor's temporary record, so the helpers below that read through it may
    // run only during this call. A parameter missing from a short record makes the read throw,
    // which ends the decoding.
    void play(const Record &r)
    {
        r_ = &r;
        switch (r.u16(4)) {
        case SetBkColor: player_.dc().backgroundColour = r.colour(6); break;
        case SetBkMode: player_.dc().opaqueBackground = word(0) == BackgroundOpaque; break;
        case SetMapModeRecord:
            // With a placeable header the picture's size comes from the header's bounds under
            // MmAnisotropic, as set by decodeWmf(). A mode from the records would replace that
            // mapping, so it is skipped; window origins and extents still apply.
            if (!placeable_)
                player_.setMapMode(word(0));
            break;
        case SetPolyFillMode:
            player_.dc().fillRule = word(0) == FillWinding ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case SetTextColor: player_.dc().textColour = r.colour(6); break;
        case SetTextAlign: player_.dc().textAlign = word(0); break;
        case SetWindowOrg: player_.setWindowOrg(point(1)); break;
        case SetWindowExt: player_.setWindowExt(QSizeF(param(1), param(0))); break;
        case OffsetWindowOrg: player_.setWindowOrg(player_.dc().windowOrg + point(1)); break;
        case ScaleWindowExt: scaleWindowExt(); break;
        case LineTo: player_.lineTo(point(1)); break;
        case MoveTo: player_.moveTo(point(1)); break;
        case ExcludeClipRect: player_.excludeClip(rect(0)); break;
        case IntersectClipRect: player_.intersectClip(rect(0)); break;
        // The end point comes first, then the start point, then the box: words 0 and 1 are the
        // end's y and x, 2 and 3 the start's, and 4 to 7 the rectangle from bottom to left.
        case Arc: player_.arc(rect(4), point(3), point(1), ArcKind::Arc); break;
        case Pie: player_.arc(rect(4), point(3), point(1), ArcKind::Pie); break;
        case Chord: player_.arc(rect(4), point(3), point(1), ArcKind::Chord); break;
        case Ellipse: player_.ellipse(rect(0)); break;
        case Rectangle: player_.rectangle(rect(0)); break;
        case RoundRect: player_.roundRect(rect(2), QSizeF(param(1), param(0))); break;
        case PatBlt:
            // An empty image makes the player paint with the current brush. Words 0 and 1 are the
            // raster operation, then come height, width, y and x.
            player_.bitmap(QRectF(point(5), QSizeF(param(3), param(2))), {}, {}, dword(0));
            break;
        case SaveDc: player_.saveDc(); break;
        // Read as signed, so that a negative level, which in GDI counts back from the latest save,
        // is not turned into a large positive one.
        case RestoreDc: player_.restoreDc(param(0)); break;
        case SetPixel: player_.setPixel(point(3), r.colour(6)); break;
        case OffsetClipRgn: player_.offsetClip(point(1)); break;
        case TextOut: textOut(); break;
        case ExtTextOut: extTextOut(); break;
        case Polygon: player_.polygon(points(1, word(0))); break;
        case Polyline: player_.polyline(points(1, word(0))); break;
        case PolyPolygon: polyPolygon(); break;
        case BitBlt:
        case StretchBlt: bitBltWithoutBitmap(); break;
        case DibBitBlt: dibBitBlt(); break;
        case DibStretchBlt: dibStretchBlt(); break;
        case StretchDib: stretchDib(); break;
        case SetDibToDev: setDibToDev(); break;
        case SelectObject: selectObject(word(0)); break;
        case SelectClipRegion: selectClipRegion(); break;
        case DeleteObject: objects_.erase(word(0)); break;
        case CreatePenIndirect: createPen(); break;
        case CreateBrushIndirect: createBrush(); break;
        case CreateFontIndirect: createFont(); break;
        case DibCreatePatternBrush: createDibPatternBrush(); break;
        // Nothing is decoded here, but a brush is still added. Creation records carry no slot
        // number, so leaving one out would shift the slots that later records refer to. The
        // palette below is added for the same reason.
        case CreatePatternBrush:
            objects_.add(Brush{Brush::Kind::Solid, Qt::black, 0, {}, false});
            break;
        case CreatePalette: objects_.add(Palette{}); break;
        case CreateRegion: objects_.add(Region{region()}); break;
        case FillRegion: fillRegion(word(0), word(1)); break;
        case PaintRegion: fillRegion(word(0), std::nullopt); break;
        default: break; // palettes, escapes and device settings that change nothing drawn
        }
    }

private:
    // The parameter helpers count in 16-bit words from the end of the record header: index 0 is
    // byte 6, index 3 is byte 12. Coordinates need the signed form; counts, flags and slots the
    // unsigned one. dword() takes two words, starting at the index given.
    qint16 param(int i) const { return r_->i16(recordHeaderSize + 2 * i); }
    quint16 word(int i) const { return r_->u16(recordHeaderSize + 2 * i); }
    quint32 dword(int i) const { return r_->u32(recordHeaderSize + 2 * i); }
    qint64 paramCount() const { return (r_->size() - recordHeaderSize) / 2; }
    // A point stored as y, then x at `xIndex`.
    QPointF point(int xIndex) const { return QPointF(param(xIndex), param(xIndex - 1)); }
    // A rectangle stored as bottom, right, top, left from `first` on.
    QRectF rect(int first) const
    {
        // For example, the words 40, 30, 20, 10 from `first` on give the corners (10, 20) and (30,
        // 40).
        return QRectF(QPointF(param(first + 3), param(first + 2)),
                      QPointF(param(first + 1), param(first)));
    }
    // Reads `count` points from word `first` on. Unlike point(), these lists store x before y.
    QPolygonF points(int first, int count) const
    {
        // Checked as a whole before reserving, so a count larger than the record can hold is
        // refused without allocating room for it.
        r_->require(recordHeaderSize + 2 * first, qint64(count) * 4);
        QPolygonF polygon;
        polygon.reserve(count);
        for (int i = 0; i < count; ++i)
            polygon.append(QPointF(param(first + 2 * i), param(first + 2 * i + 1)));
        return polygon;
    }

    // Words 0 to 3 are the vertical divisor and multiplier, then the horizontal divisor and
    // multiplier. A width of 200 with multiplier 3 and divisor 2 becomes 300. If either divisor is
    // zero, both directions keep their extent.
    void scaleWindowExt()
    {
        const QSizeF ext = player_.dc().windowExt;
        if (param(0) == 0 || param(2) == 0)
            return;
        player_.setWindowExt(
            QSizeF(ext.width() * param(3) / param(2), ext.height() * param(1) / param(0)));
    }

    // All the point counts come first, then the points of all polygons in one run. With counts 3
    // and 4, the points start at word 3 for the first polygon and at word 3 + 2 * 3 = 9 for the
    // second. The polygons reach the player in one call, as one shape.
    void polyPolygon()
    {
        const int count = word(0);
        r_->require(recordHeaderSize + 2, qint64(count) * 2);
        std::vector<QPolygonF> polygons;
        int next = 1 + count;
        for (int i = 0; i < count; ++i) {
            const int n = word(1 + i);
            polygons.push_back(points(next, n));
            next += 2 * n;
        }
        player_.polyPolygon(polygons);
    }

    // `count` is in bytes, not characters. Decoding depends on the charset of the font selected at
    // this moment, so text records must be played in order with the font selections, and a
    // two-byte charset can give fewer characters than bytes.
    QString decodeText(qint64 at, int count) const
    {
        return decodeAnsi(r_->bytes(at, count), player_.dc().font.charset);
    }

    void textOut()
    {
        const int count = word(0);
        const QString text = decodeText(recordHeaderSize + 2, count);
        // The string is padded to a whole word and the position follows it, y first. Five bytes
        // take three words, so y is word 4 and x is word 5.
        const int after = 1 + (count + 1) / 2;
        player_.text(QPointF(param(after + 1), param(after)), text, {}, 0, std::nullopt);
    }

    // The string starts at word 4, or at word 8 when a box comes before it. Advances after the
    // string are optional and are recognised by the record having room for them.
    void extTextOut()
    {
        const QPointF reference(param(1), param(0));
        const int count = param(2);
        const quint16 options = word(3);
        int next = 4;
        std::optional<QRectF> box;
        if (options & (TextOpaque | TextClipped)) {
            // Present only when one of these options is set, and stored as left, top, right,
            // bottom, so rect() would read it the wrong way round.
            box = QRectF(QPointF(param(4), param(5)), QPointF(param(6), param(7)));
            next = 8;
        }
        if (count < 0)
            r_->fail("has a negative character count");
        const QString text = decodeText(recordHeaderSize + 2 * next, count);
        // Skips the padded string. With a box and 5 bytes of text, the string fills words 8 to 10
        // and the advances are words 11 to 15, which needs 16 parameters in all.
        next += (count + 1) / 2;
        std::vector<double> advances;
        if (paramCount() >= next + count)
            for (int i = 0; i < count; ++i)
                advances.push_back(param(next + i));
        // A character that takes two bytes has one advance; the widths no longer match one by one.
        if (advances.size() != std::size_t(text.size()))
            advances.clear();
        player_.text(reference, text, advances, options, box);
    }

    // The bitmap a record holds from `dibAt` to its end, as one block (header, colours, pixels).
    std::optional<Bitmap> readDib(qint64 dibAt, quint32 colourUse) const
    {
        return decodePackedDib(r_->bytes(dibAt, r_->size() - dibAt), colourUse);
    }

    // The bitmap records name the source rectangle in the bitmap, the destination in logical units.
    void drawDib(qint64 dibAt, quint32 colourUse, QRectF dest, QRectF source, quint32 rop)
    {
        const std::optional<Bitmap> dib = readDib(dibAt, colourUse);
        if (!dib)
            return;
        player_.bitmap(dest, dib->image, source, rop);
    }

    // The high byte of the function number plus 3 is the size in words of the record without a
    // bitmap. DibBitBlt, 0x0940, gives 9 + 3 = 12 words, so a record of 24 bytes has no bitmap and
    // one of another size is taken to have one.
    bool hasBitmap(quint16 function) const { return r_->size() != 2 * ((function >> 8) + 3); }

    void bitBltWithoutBitmap()
    {
        const quint16 function = r_->u16(4);
        if (hasBitmap(function))
            return; // device-dependent bitmaps: nothing to read them with
        // Index of the destination height; width, y and x follow it. StretchBlt has two more words
        // before it, the source's height and width.
        const int h = function == StretchBlt ? 7 : 5;
        player_.bitmap(QRectF(point(h + 3), QSizeF(param(h + 1), param(h))), {}, {}, dword(0));
    }

    // Without a bitmap the record has an extra unused word before the destination, so each
    // destination index is one higher than in the form with a bitmap. With one, eight words of
    // parameters come before it, hence the 16 bytes. The record names no source size: source and
    // destination share one.
    void dibBitBlt()
    {
        if (!hasBitmap(DibBitBlt)) {
            player_.bitmap(QRectF(point(8), QSizeF(param(6), param(5))), {}, {}, dword(0));
            return;
        }
        const QRectF dest(point(7), QSizeF(param(5), param(4)));
        drawDib(recordHeaderSize + 16, DibRgbColours, dest, QRectF(point(3), dest.size()),
                dword(0));
    }

    // The same two forms as in dibBitBlt(), with a source size of its own, so the bitmap can be
    // stretched; it starts after ten words of parameters.
    void dibStretchBlt()
    {
        if (!hasBitmap(DibStretchBlt)) {
            player_.bitmap(QRectF(point(10), QSizeF(param(8), param(7))), {}, {}, dword(0));
            return;
        }
        const QRectF dest(point(9), QSizeF(param(7), param(6)));
        const QRectF source(point(5), QSizeF(param(3), param(2)));
        drawDib(recordHeaderSize + 20, DibRgbColours, dest, source, dword(0));
    }

    void stretchDib()
    {
        const std::optional<Bitmap> dib = readDib(recordHeaderSize + 22, word(2));
        if (!dib)
            return;
        const QRectF dest(point(10), QSizeF(param(8), param(7)));
        const QRectF source(point(6), QSizeF(param(4), param(3)));
        // This record counts source rows from the bottom of the bitmap, while Player::bitmap()
        // takes the image top row first, so the rectangle is converted. drawDib() passes its
        // source on unconverted.
        player_.bitmap(dest, dib->image, sourceFromBottom(*dib, source), dword(0));
    }

    void setDibToDev()
    {
        const std::optional<Bitmap> dib = readDib(recordHeaderSize + 18, word(0));
        if (!dib)
            return;
        // One size serves both source and destination. The record has no raster operation, so a
        // plain copy is used.
        const QSizeF size(param(6), param(5));
        player_.bitmap(QRectF(point(8), size), dib->image,
                       sourceFromBottom(*dib, QRectF(point(4), size)), RopSrcCopy);
    }

    void selectObject(quint16 index)
    {
        // An index without an object leaves the current selection as it is.
        if (const Object *object = objects_.get(index))
            player_.select(*object);
    }

    void selectClipRegion()
    {
        const Object *object = objects_.get(word(0));
        const auto *region = object ? std::get_if<Region>(object) : nullptr;
        // A slot that holds no region gives no clip at all rather than an empty one: in
        // DeviceContext a missing clip means the whole picture, while an empty region would let
        // nothing be drawn.
        player_.selectLogicalClip(region ? std::optional<QRegion>(region->area) : std::nullopt,
                                  ClipCopy);
    }

    // Without a brush index the currently selected brush is used. An index that is given but does
    // not name a brush fills nothing; it does not fall back to the current one.
    void fillRegion(quint16 regionIndex, std::optional<quint16> brushIndex)
    {
        const Object *regionObject = objects_.get(regionIndex);
        const auto *region = regionObject ? std::get_if<Region>(regionObject) : nullptr;
        if (!region)
            return;
        Brush brush = player_.dc().brush;
        if (brushIndex) {
            const Object *brushObject = objects_.get(*brushIndex);
            const auto *chosen = brushObject ? std::get_if<Brush>(brushObject) : nullptr;
            if (!chosen)
                return;
            brush = *chosen;
        }
        player_.fillLogicalRegion(region->area, brush);
    }

    void createPen()
    {
        const quint16 style = word(0);
        // The width is a point, of which only x is used; the y in word 2 is skipped, so the colour
        // starts at byte 6 of the parameters. A negative width counts by its size: -3 gives a pen
        // 3 wide.
        objects_.add(
            Pen{style, double(std::abs(param(1))), r_->colour(recordHeaderSize + 6), false, {}});
    }

    void createBrush()
    {
        const QColor colour = r_->colour(recordHeaderSize + 2);
        // The hatch word is passed as a function, so it is read only if logicalBrush() asks for
        // it. Reading it up front would refuse a record that ends after the colour.
        objects_.add(logicalBrush(word(0), colour, [this] { return word(3); }));
    }

    void createDibPatternBrush()
    {
        const std::optional<Bitmap> dib = readDib(recordHeaderSize + 4, word(1));
        // A bitmap that can't be decoded still gives a pattern brush, with an empty image, so the
        // slots of later objects keep their numbers.
        Brush brush{Brush::Kind::Pattern, Qt::black, 0, dib ? dib->image : QImage(), false};
        objects_.add(brush);
    }

    void createFont()
    {
        const Record &r = *r_;
        const qint64 at = recordHeaderSize;
        Font font;
        font.height = r.i16(at);
        font.escapement = r.i16(at + 4);
        font.weight = r.i16(at + 8);
        font.italic = r.u8(at + 10);
        font.underline = r.u8(at + 11);
        font.strikeOut = r.u8(at + 12);
        font.charset = r.u8(at + 13);
        // This read also proves that the record reaches byte 18 of the parameters, so the length
        // left for the face name below can't be negative.
        font.pitchAndFamily = r.u8(at + 17);
        // The name takes at most 32 bytes, or fewer when the record ends sooner, and stops at the
        // first zero byte if there is one. It is decoded with the font's own charset, which
        // therefore has to be read first.
        const QByteArrayView face = r.bytes(at + 18, std::min<qint64>(32, r.size() - at - 18));
        font.face = decodeAnsi(face.first(std::max<qint64>(
                                   0, face.indexOf('\0') < 0 ? face.size() : face.indexOf('\0'))),
                               font.charset);
        objects_.add(font);
    }

    // A region: its header, then scans of a top, a bottom and pairs of left and right edges.
    QRegion region() const
    {
        const Record &r = *r_;
        const int scanCount = r.u16(recordHeaderSize + 10);
        // The scans start after eleven words of header, of which only the scan count, in word 5,
        // is used.
        qint64 at = recordHeaderSize + 22;
        std::vector<QRect> rects;
        for (int i = 0; i < scanCount; ++i) {
            const int edges = r.u16(at);
            const int top = r.i16(at + 2), bottom = r.i16(at + 4);
            // Covers the edges and the closing word of the scan in one check, before the loop
            // reads them.
            r.require(at + 6, qint64(edges) * 2 + 2);
            for (int e = 0; e + 1 < edges; e += 2) {
                const int left = r.i16(at + 6 + 2 * e), right = r.i16(at + 8 + 2 * e);
                // Right and bottom are exclusive in the file, but QRect's corner constructor takes
                // the last pixel inside: edges 10 and 20 cover columns 10 to 19. Empty or reversed
                // spans are dropped.
                if (right > left && bottom > top)
                    rects.push_back(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
            }
            // Three words of count, top and bottom, then the edges, then one closing word: a scan
            // with 4 edges takes 6 + 8 + 2 = 16 bytes.
            at += 6 + qint64(edges) * 2 + 2;
        }
        return unitedRects(rects);
    }

    Player &player_;
    // Filled by the creation records in file order. Its 0x10000 slots cover each value a 16-bit
    // index can have.
    ObjectTable objects_;
    bool placeable_;
    const Record *r_ = nullptr;
};

// The window the picture shows and its natural size: the placeable header's bounds at its units
// per inch, or else the window extent the records set, in pixels or, under a metric mapping mode,
// in its unit.
std::pair<Window, QSizeF> pictureWindow(const Layout &layout, double pixelsPerMm)
{
    if (layout.placeableBounds) {
        const QRectF bounds = *layout.placeableBounds;
        // Sized for 96 pixels to the inch: bounds 2880 units wide at 1440 units per inch give 2880
        // * 96 / 1440 = 192 pixels.
        return {Window{MmAnisotropic, bounds.topLeft(), bounds.size()},
                bounds.size() * (96 / layout.unitsPerInch)};
    }
    const Window window = firstWindow(layout);
    // Both ways out of this function return a window with its extent set, which decodeWmf() relies
    // on when it dereferences it.
    if (!window.ext)
        throw DataError("Metafile has neither a placeable header nor a window extent to size it");
    const double mm = millimetresPerUnit(window.mapMode);
    // Under a metric mode the extent is turned into millimetres and then pixels: 1000 units of 0.1
    // mm are 100 mm, about 378 pixels. A mode without a metric unit gives zero, and the extent
    // then counts as pixels.
    return {window, mm > 0 ? *window.ext * (mm * pixelsPerMm) : *window.ext};
}

} // namespace

} // namespace gdi

// Decodes in two stages. The headers and record chain are checked and the picture's size is
// settled first; only then is the picture made and each record played onto it in file order.
// Failures found on the way, such as a broken chain or a record too short for its parameters,
// leave as exceptions, so no partly drawn picture is returned for them.
QImage decodeWmf(const QByteArray &bytes)
{
    using namespace gdi;
    const Layout layout = readLayout(bytes);
    constexpr double pixelsPerMm = 96 / 25.4;
    const auto [window, natural] = pictureWindow(layout, pixelsPerMm);
    QImage picture = blankPicture(natural, "Metafile");
    // The reference device is the picture itself, hence the identity transform, and its resolution
    // is the one pictureWindow() used, so metric modes draw at the scale the size was worked out
    // with.
    Player player(picture, QTransform(), QSizeF(pixelsPerMm, pixelsPerMm));
    // The mode is set before the extents, as in GDI it decides whether they count. Making the
    // viewport as large as the picture maps the window onto all of it under MmAnisotropic.
    player.setMapMode(window.mapMode);
    player.setWindowOrg(window.org);
    player.setWindowExt(*window.ext);
    player.setViewportExt(QSizeF(picture.size()));
    WmfPlayer wmf(player, layout.placeableBounds.has_value());
    forEachRecord(layout.bytes, layout.recordsAt, [&](const Record &record) { wmf.play(record); });
    return picture;
}
