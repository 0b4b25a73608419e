#include "datafiles/datetime.h"

namespace {

// The Czech formats are the ones the till has always printed: Qt's data for Czech would write
// 22.12.26 and 8:03:04 CET, and change every receipt.
const QString czechDate = QStringLiteral("d.M.yyyy");
const QString czechTime = QStringLiteral("HH:mm:ss");

// The format without its time zone ("t"): a time of day is hours, minutes and seconds. Quoted
// text stays as it is.
QString withoutTimeZone(const QString &format)
{
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            kept += c;
    }
    return kept.trimmed();
}

} // namespace

QString dateText(const QDateTime &when, const QLocale &locale)
{
    const QString format =
        locale.language() == QLocale::Czech ? czechDate : locale.dateFormat(QLocale::ShortFormat);
    return locale.toString(when.toLocalTime().date(), format);
}

QString timeText(const QDateTime &when, const QLocale &locale)
{
    const QString format = locale.language() == QLocale::Czech
                               ? czechTime
                               : withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    return locale.toString(when.toLocalTime().time(), format);
}
