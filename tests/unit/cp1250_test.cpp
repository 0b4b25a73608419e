/*
 * Checks the conversion between Windows-1250 bytes and Unicode text in both directions. Chosen
 * characters are compared with their known bytes, then all 256 byte values go to text and back.
 * The remaining tests cover the bytes without a character of their own and the texts that cannot
 * be converted, for which unicodeToCp1250 returns nullopt.
 */
#include "datafiles/cp1250.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp1250, CharacteristicCharactersBothWays)
{
    const struct {
        char16_t character;
        unsigned char byte;
    } cases[] = {
        {u'č', 0xE8},    {u'ř', 0xF8}, {u'ž', 0x9E},      {u'š', 0x9A},      {u'ů', 0xF9},
        {u'Ř', 0xD8},    {u'Ž', 0x8E}, {u'Š', 0x8A},      {u'Č', 0xC8},      {u'ě', 0xEC},
        {u'á', 0xE1},    {u'í', 0xED}, {u'é', 0xE9},      {u'ý', 0xFD},      {u'ú', 0xFA},
        {u'ň', 0xF2},    {u'ť', 0x9D}, {u'ď', 0xEF},      {u'ó', 0xF3},      {u'Ů', 0xD9},
        {u'Ě', 0xCC},    {u'ł', 0xB3}, {u'ő', 0xF5},      {u'ß', 0xDF},      {u'€', 0x80},
        {u'§', 0xA7},    {u'„', 0x84}, {u'“', 0x93},      {u'”', 0x94},      {u'‚', 0x82},
        {u'–', 0x96},    {u'—', 0x97}, {u'…', 0x85},      {u'°', 0xB0},      {u'×', 0xD7},
        {u'ˇ', 0xA1},    {u'˙', 0xFF}, {u'\u00A0', 0xA0}, {u'\u00AD', 0xAD}, {u'A', 0x41},
        {u'\x7F', 0x7F},
    };
    for (const auto &c : cases) {
        const std::string byte(1, char(c.byte));
        EXPECT_EQ(cp1250ToUnicode(byte), QString(QChar(c.character))) << int(c.byte);
        EXPECT_EQ(unicodeToCp1250(QString(QChar(c.character))), byte) << int(c.character);
    }
}

TEST(Cp1250, EveryByteComesBackUnchanged)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += char(byte);
    const QString text = cp1250ToUnicode(all);
    // One UTF-16 unit for each byte also means that the zero byte at the start does not end the
    // text.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(unicodeToCp1250(text), all);
}

// Byte 0x81, for example, becomes U+0081, which is what lets such bytes survive the round trip
// above.
TEST(Cp1250, UndefinedBytesAreTheControlCharactersOfTheirNumber)
{
    for (const unsigned char byte : {0x81, 0x83, 0x88, 0x90, 0x98})
        EXPECT_EQ(cp1250ToUnicode(std::string(1, char(byte))), QString(QChar(char16_t(byte))))
            << int(byte);
}

TEST(Cp1250, TextOutsideTheCodePageHasNoBytes)
{
    // U+0080 and U+009F are refused because bytes 0x80 and 0x9F belong to other characters, 0x80
    // to the euro sign. One unconvertible character refuses the whole text, and a combining accent
    // is not merged with its letter.
    for (const QString &text :
         {QStringLiteral("å"), QStringLiteral("ø"), QStringLiteral("Ω"), QStringLiteral("中"),
          QString(QChar(char16_t(0x80))), QString(QChar(char16_t(0x9F))),
          QStringLiteral("Cena 5 € 😀"), QStringLiteral("abc\u0301")})
        EXPECT_EQ(unicodeToCp1250(text), std::nullopt) << text.toStdString();
    // Empty text counts as converted: the result is an empty string, not nullopt.
    EXPECT_EQ(unicodeToCp1250(QString()), std::string());
    EXPECT_EQ(unicodeToCp1250(QStringLiteral("Příliš žluťoučký kůň – 12,50 Kč")),
              std::string("P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2 \x96 12,50 K\xe8"));
}

} // namespace
