#include "datafiles/ico.h"
#include "datafiles/error.h"
// placeholder until the real implementation lands
QImage decodeIco(const QByteArray &) { throw DataError("Icons are not supported yet"); }
