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
// The text with every control character shown as its picture.
QString withVisibleControls(QString text);

// The name of the first character in the bytes that an editor shows as nothing or as a blank, as
// the object of "obsahuje" ("tabulátor", "nezlomitelnou mezeru", "řídicí znak 0x01"); empty when
// there is none. A plain space is not counted.
QString invisibleCharacterIn(std::string_view bytes);
