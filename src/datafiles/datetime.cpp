#include "datafiles/datetime.h"
#include "datafiles/error.h"
// placeholder until the real implementation lands
QString dateText(std::time_t) { return QStringLiteral("1.1.2000"); }
QString timeText(std::time_t) { return QStringLiteral("00:00:00"); }
QString dateText() { return dateText(std::time(nullptr)); }
QString timeText() { return timeText(std::time(nullptr)); }
