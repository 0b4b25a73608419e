/*
 * Collects the alternative readings of a typed code in the order they are to be tried; the list is
 * empty when none applies.
 */
#include "datafiles/codereadings.h"

#include "datafiles/czechlayout.h"
#include "datafiles/scanrules.h"

#include <optional>

namespace {

constexpr qsizetype symbologyIdentifierLength = 3;

bool startsWithSymbologyIdentifier(const QString &code)
{
    // The size must exceed three, so a bare "]E0" never yields an empty reading.
    return code.size() > symbologyIdentifierLength && code[0] == u']' &&
           code[1].isLetter() && code[1].unicode() < 128 && code[2].isDigit() &&
           code[2].unicode() < 128;
}

} // namespace

QStringList otherCodeReadings(const QString &typed, qsizetype scanBegins)
{
    QStringList readings;
    if (startsWithSymbologyIdentifier(typed))
        readings.append(typed.mid(symbologyIdentifierLength));
    if (const std::optional<QString> usLayout = czechLayoutTypingAsUsLayout(typed)) {
        readings.append(*usLayout);
        if (startsWithSymbologyIdentifier(*usLayout))
            readings.append(usLayout->mid(symbologyIdentifierLength));
    }
    // Cuts the text as typed, so this part is neither converted nor stripped of an identifier.
    if (scanBegins > 0 && typed.size() - scanBegins > scanRules::watchThreshold)
        readings.append(typed.mid(scanBegins));
    return readings;
}
