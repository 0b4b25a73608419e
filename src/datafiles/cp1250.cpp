#include "datafiles/cp1250.h"
#include "datafiles/error.h"
// placeholder until the real implementation lands
QString cp1250ToUnicode(std::string_view bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }
std::optional<std::string> unicodeToCp1250(const QString &text) { return text.toLatin1().toStdString(); }
