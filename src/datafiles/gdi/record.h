#pragma once

#include "datafiles/error.h"
#include "datafiles/littleendian.h"

#include <QColor>

namespace gdi {

// One record of a metafile: its bytes, where it starts in the file, and little-endian reads that
// refuse to look past the record's own end.
class Record : public LittleEndianBytes {
public:
    Record(QByteArrayView bytes, qint64 fileOffset, const char *fileKind)
        : LittleEndianBytes(bytes), fileOffset_(fileOffset), fileKind_(fileKind)
    {
    }

    // A colour as records store it: red, green and blue, then a byte left unused.
    QColor colour(qint64 at) const { return QColor(u8(at), u8(at + 1), u8(at + 2)); }

    [[noreturn]] void fail(const char *what) const
    {
        throw DataError(
            QStringLiteral("%1 record at offset %2 %3")
                .arg(QLatin1String(fileKind_), QString::number(fileOffset_), QLatin1String(what)));
    }

protected:
    [[noreturn]] void refuseShort() const override { fail("is too short for its parameters"); }

private:
    qint64 fileOffset_;
    const char *fileKind_;
};

} // namespace gdi
