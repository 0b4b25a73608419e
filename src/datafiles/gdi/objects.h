#pragma once

#include "datafiles/error.h"
#include "datafiles/gdi/constants.h"
#include "datafiles/picturesize.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace gdi {

// The drawing objects a metafile creates, selects and deletes, in their own units.
struct Pen {
    quint32 style = 0; // line style, end cap and join bits, cosmetic or geometric type
    double width = 0;  // logical units; zero draws one pixel wide
    QColor colour = Qt::black;
    bool cosmetic = false;      // always one pixel wide, whatever the mapping
    std::vector<double> dashes; // a user style's dash and gap lengths, in logical units
};

struct Brush {
    enum class Kind { Solid, Null, Hatched, Pattern };
    Kind kind = Kind::Solid;
    QColor colour = Qt::white;
    int hatch = 0;
    QImage pattern;
    bool monochrome = false; // a one-bit pattern takes the text and background colours
};

struct Font {
    int height = 0;     // logical units; negative: the em height, positive: the cell height
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;
    int pitchAndFamily = 0;
    QString face;
};

// A brush as the records that create one describe it; the styles of patterns that are not kept
// paint in the colour alone. `readHatch` is called for a hatched brush only, as the record of
// another brush may end before the hatch.
template <typename ReadHatch>
Brush logicalBrush(quint32 style, const QColor &colour, ReadHatch readHatch)
{
    switch (style) {
    case BrushNull: return Brush{Brush::Kind::Null, colour, 0, {}, false};
    case BrushHatched: return Brush{Brush::Kind::Hatched, colour, int(readHatch()), {}, false};
    default: return Brush{Brush::Kind::Solid, colour, 0, {}, false};
    }
}

struct Palette {};

// A region as a metafile of the older kind stores it, in logical units.
struct Region {
    QRegion area;
};

using Object = std::variant<std::monostate, Pen, Brush, Font, Palette, Region>;

// The object table: slots that records fill, select from and empty. Its size is bounded by the
// file's header, which the file was made with.
class ObjectTable {
public:
    explicit ObjectTable(quint32 capacity) : capacity_(capacity) {}

    // Throws DataError when the patterns of the brushes put in so far exceed the budget below.
    bool put(quint32 index, Object object)
    {
        if (index >= capacity_)
            return false;
        countPattern(object);
        while (slots_.size() <= index) {
            empty_.insert(quint32(slots_.size()));
            slots_.emplace_back();
        }
        empty_.erase(index);
        slots_[index] = std::move(object);
        return true;
    }

    // Puts the object into the lowest empty slot, as the older format numbers its objects.
    bool add(Object object)
    {
        const quint32 index = empty_.empty() ? quint32(slots_.size()) : *empty_.begin();
        return put(index, std::move(object));
    }

    const Object *get(quint32 index) const
    {
        if (index >= slots_.size() || std::holds_alternative<std::monostate>(slots_[index]))
            return nullptr;
        return &slots_[index];
    }

    void erase(quint32 index)
    {
        if (index < slots_.size()) {
            slots_[index] = std::monostate{};
            empty_.insert(index);
        }
    }

private:
    // A record of a few bytes can hold a pattern of the largest picture's size (a run-length
    // bitmap that ends at once), and a brush deleted from the table may live on, selected or in
    // a saved state. So every pattern put in counts until the file has played, and all of them
    // together may hold as many pixels as one largest picture: patterns are small tiles.
    void countPattern(const Object &object)
    {
        const auto *brush = std::get_if<Brush>(&object);
        if (brush == nullptr)
            return;
        patternPixels_ += qint64(brush->pattern.width()) * brush->pattern.height();
        if (patternPixels_ > largestPicturePixels)
            throw DataError(QStringLiteral("Metafile's pattern brushes hold more than %1 pixels")
                                .arg(largestPicturePixels));
    }

    quint32 capacity_;
    std::vector<Object> slots_;
    std::set<quint32> empty_;
    qint64 patternPixels_ = 0;
};

} // namespace gdi
