/*
 * Chooses a decoder by character set number; the table decoder here makes one UTF-16 unit of each
 * byte.
 */
#include "datafiles/gdi/charset.h"

#include "datafiles/cp1250.h"

#include <string_view>

namespace gdi {

namespace {

enum Charset { AnsiCharset = 0, DefaultCharset = 1, SymbolCharset = 2, EastEuropeCharset = 238 };

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; bytes it leaves unassigned stay as they are.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString cp1252ToUnicode(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table without
        // this cast.
        const auto byte = static_cast<unsigned char>(c);
        // 0x80 takes entry 0 (U+20AC) and 0x9F entry 31 (U+0178).
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(cp1252High[byte - 0x80]) : QChar(byte));
    }
    return text;
}

} // namespace

QString decodeAnsi(QByteArrayView bytes, int charset)
{
    switch (charset) {
    case EastEuropeCharset:
    case DefaultCharset:
        return cp1250ToUnicode(std::string_view(bytes.data(), std::size_t(bytes.size())));
    // Byte 0x80 stays U+0080 here.
    case SymbolCharset: return QString::fromLatin1(bytes.data(), bytes.size());
    // AnsiCharset and unlisted numbers end up here, so no value is refused.
    default: return cp1252ToUnicode(bytes);
    }
}

} // namespace gdi
