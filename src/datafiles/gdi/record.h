#pragma once

#include "datafiles/error.h"

#include <QByteArrayView>
#include <QtEndian>

#include <cstring>
#include <string>

namespace gdi {

// One record of a metafile: its bytes, where it starts in the file, and little-endian reads that
// refuse to look past the record's own end.
class Record {
public:
    Record(QByteArrayView bytes, qint64 fileOffset, const char *fileKind)
        : bytes_(bytes), fileOffset_(fileOffset), fileKind_(fileKind) {}

    qint64 size() const { return bytes_.size(); }
    qint64 fileOffset() const { return fileOffset_; }
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at <= size() && count <= size() - at; }

    quint8 u8(qint64 at) const { return read<quint8>(at); }
    quint16 u16(qint64 at) const { return read<quint16>(at); }
    qint16 i16(qint64 at) const { return read<qint16>(at); }
    quint32 u32(qint64 at) const { return read<quint32>(at); }
    qint32 i32(qint64 at) const { return read<qint32>(at); }
    float f32(qint64 at) const
    {
        const quint32 raw = u32(at);
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }

    QByteArrayView bytes(qint64 at, qint64 count) const
    {
        require(at, count);
        return bytes_.sliced(at, count);
    }

    // Throws unless `count` bytes from `at` lie inside the record.
    void require(qint64 at, qint64 count) const
    {
        if (!has(at, count))
            fail("is too short for its parameters");
    }

    [[noreturn]] void fail(const std::string &what) const
    {
        throw DataError(std::string(fileKind_) + " record at offset " + std::to_string(fileOffset_) + " " + what);
    }

private:
    template <typename T> T read(qint64 at) const
    {
        require(at, sizeof(T));
        return qFromLittleEndian<T>(bytes_.data() + at);
    }

    QByteArrayView bytes_;
    qint64 fileOffset_;
    const char *fileKind_;
};

} // namespace gdi
