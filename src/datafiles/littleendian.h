#pragma once

#include <QByteArrayView>
#include <QtEndian>

#include <cstring>

// Little-endian reads from a block of bytes (a file, or one record of it) that refuse to look past
// its end: a read that would throws the DataError that refuseShort() words for this block.
class LittleEndianBytes {
public:
    explicit LittleEndianBytes(QByteArrayView bytes) : bytes_(bytes) {}
    virtual ~LittleEndianBytes() = default;

    qint64 size() const { return bytes_.size(); }
    bool has(qint64 at, qint64 count) const
    {
        return at >= 0 && count >= 0 && at <= size() && count <= size() - at;
    }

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

    // Throws unless `count` bytes from `at` lie inside the block.
    void require(qint64 at, qint64 count) const
    {
        if (!has(at, count))
            refuseShort();
    }

protected:
    [[noreturn]] virtual void refuseShort() const = 0;

private:
    template <typename T>
    T read(qint64 at) const
    {
        require(at, sizeof(T));
        return qFromLittleEndian<T>(bytes_.data() + at);
    }

    QByteArrayView bytes_;
};
