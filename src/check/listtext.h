#pragma once

#include <QString>

#include <string_view>

// How the check quotes the bytes of a line of the data folder's text files, and names what an
// owner cannot see in them.

// The Windows-1250 bytes as text, with every control character shown as its picture (a tab as
// "␉"), so that a finding never carries a raw control byte to the terminal.
QString visibleText(std::string_view bytes);
// The text with every control character shown as its picture.
QString withVisibleControls(QString text);

// The name of the first character in the bytes that an editor shows as nothing or as a blank, as
// the object of "obsahuje" ("tabulátor", "nezlomitelnou mezeru", "řídicí znak 0x01"); empty when
// there is none. A plain space is not counted.
QString invisibleCharacterIn(std::string_view bytes);
