#include "datafiles/picture.h"
#include "datafiles/error.h"
// placeholder until the real implementation lands
QImage loadPicture(const QString &) { throw DataError("not implemented"); }
QString pictureExtension(const QString &) { return {}; }
