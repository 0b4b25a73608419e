#include "datafiles/bmp.h"
#include "datafiles/error.h"
// placeholder until the real implementation lands
QImage decodeBmp(const QByteArray &) { throw DataError("not implemented"); }
