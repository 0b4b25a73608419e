#include "datafiles/metafile.h"
#include "datafiles/error.h"
// placeholder until the real implementation lands
QImage decodeWmf(const QByteArray &) { throw DataError("Metafiles are not supported yet"); }
QImage decodeEmf(const QByteArray &) { throw DataError("Enhanced metafiles are not supported yet"); }
