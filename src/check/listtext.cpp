/*
 * Turns Windows-1250 bytes into text fit to quote, and finds bytes an owner cannot see or type.
 * For a quote the bytes are cut, converted, shortened, and then their control characters are
 * replaced one for one, which keeps the length. The two searches walk the raw bytes and stop at
 * the first hit.
 */
#include "check/listtext.h"

#include "datafiles/cp1250.h"

namespace {

constexpr unsigned char tab = 0x09;
constexpr unsigned char deleteCharacter = 0x7F;
constexpr unsigned char noBreakSpace = 0xA0; // in Windows-1250
constexpr unsigned char softHyphen = 0xAD;

bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == deleteCharacter;
}

bool isC1Control(char16_t code)
{
    return code >= 0x80 && code < 0xA0;
}

QString hexByte(unsigned char byte)
{
    // Upper-cased before the prefix goes on, so the "x" stays small; 1 gives "0x01".
    return QStringLiteral("0x%1").arg(QString::number(byte, 16).toUpper().rightJustified(2, u'0'));
}

} // namespace

QString excerpt(const QString &text, qsizetype length)
{
    return text.size() > length ? text.left(length) + u'…' : text;
}

// Takes one byte more than is quoted, so excerpt can tell that the line goes on: 81 bytes give 80
// characters and "…".
QString visibleText(std::string_view bytes)
{
    // Only the bytes quoted are converted: a line may be long.
    return withVisibleControls(excerpt(cp1250ToUnicode(bytes.substr(0, quotedLength + 1))));
}

QString withVisibleControls(QString text)
{
    for (QChar &character : text) {
        const char16_t code = character.unicode();
        if (code < 0x20)
            character = QChar(char16_t(0x2400 + code)); // the Control Pictures block
        else if (code == deleteCharacter)
            character = QChar(u'\u2421');
        else if (isC1Control(code))
            character = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

QString invisibleCharacterIn(std::string_view bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Tested before isControl, which would also match a tab and report it as 0x09.
        if (byte == tab)
            return QStringLiteral("tabulátor");
        if (byte == noBreakSpace)
            return QStringLiteral("nezlomitelnou mezeru");
        if (byte == softHyphen)
            return QStringLiteral("měkký spojovník");
        if (isControl(byte))
            return QStringLiteral("řídicí znak %1").arg(hexByte(byte));
    }
    return {};
}

QString undefinedByteIn(std::string_view bytes)
{
    // The code page's own table gives such a byte the C1 control character of its number.
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The range alone is not enough: 0x80 lies in it but converts to "€".
        if (isC1Control(byte) && cp1250ToUnicode({&c, 1}).front().unicode() == byte)
            return hexByte(byte);
    }
    return {};
}
