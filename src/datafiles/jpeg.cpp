#include "datafiles/jpeg.h"
#include "datafiles/error.h"
// placeholder until the real implementation lands
QImage decodeJpeg(const QByteArray &) { throw DataError("not implemented"); }
