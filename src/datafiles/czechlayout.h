#pragma once

#include <QString>

#include <optional>

// A scanner set up for the US keyboard layout sends each character of a code as the key that has
// it there, with Shift where the US layout needs it. When the X session runs the Czech layout (cz,
// QWERTZ), those keys type other characters: "ABC-123456" arrives as "ABC=+ěščřž", the digits as
// "+ěščřžýáíé" ("+ĚŠČŘŽÝÁÍÉ" with Caps Lock on). Returns, character by character, what the same
// keys type on the US layout in the same Shift and Caps Lock state ("z" and "y" swap,
// ";+ěščřžýáíé=" is "`1234567890-", "ú)" is "[]", "ů§" is ";'", "-" is "/", ...); letters a to x
// other than y, ",", "." and the space are the same on both and stay. Returns nothing when nothing
// changes (the code reads so already, or is empty) and when a character is none that the Czech
// layout types on the US layout's keys without AltGr: a digit too, since on the Czech layout it
// needs Shift, which a scanner sends for no digit (the US signs "!@#$%^&*()" that it types so are
// lost with it).
std::optional<QString> czechLayoutTypingAsUsLayout(const QString &typed);
