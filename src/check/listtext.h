#pragma once

#include <QString>

#include <string_view>

// How the check quotes the bytes of a line of the data folder's text files, and names what an
// owner cannot see in them.

// How much of a line a finding quotes: a line of any length makes a finding of a few lines, and
// the start of a line is what tells the owner which one it is.
inline constexpr qsizetype quotedLength = 80;

// The text as a finding quotes it: its first `length` characters, and "…" when it goes on.
QString excerpt(const QString &text, qsizetype length = quotedLength);
// The Windows-1250 bytes as a finding quotes them (see excerpt), with every control character
// shown as its picture (a tab as "␉"), so that a finding never carries a raw control byte to the
// terminal.
QString visibleText(std::string_view bytes);
// The text with every control character shown as its picture, and a C1 control character, which
// a byte that Windows-1250 leaves undefined stands for, as "�".
QString withVisibleControls(QString text);

// The name of the first character in the bytes that an editor shows as nothing or as a blank, as
// the object of "obsahuje" ("tabulátor", "nezlomitelnou mezeru", "řídicí znak 0x01"); empty when
// there is none. A plain space is not counted.
QString invisibleCharacterIn(std::string_view bytes);

// The first byte of the bytes that Windows-1250 leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98),
// as "0x98": no key types it, so a scanner never sends it; empty when there is none.
QString undefinedByteIn(std::string_view bytes);
