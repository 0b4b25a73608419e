// The picture decoders over arbitrary bytes: each either gives a picture or refuses the file with a
// reason; memory errors, undefined behaviour, hangs and huge allocations are caught by the
// sanitizers and libFuzzer's limits.
#include "checks.h"

#include "datafiles/bmp.h"
#include "datafiles/error.h"
#include "datafiles/gdi/metafile.h"
#include "datafiles/ico.h"
#include "datafiles/jpeg.h"

#include <cstring>

namespace {

void checkDecoder(QImage (*decode)(const QByteArray &), FuzzInput input)
{
    // A copy, as a file read gives: the decoder owns bytes that end with Qt's terminating zero.
    const QByteArray bytes(reinterpret_cast<const char *>(input.data()), qsizetype(input.size()));
    QImage picture;
    try {
        picture = decode(bytes);
    } catch (const DataError &error) {
        require(std::strlen(error.what()) > 0, "a refusal without a reason");
        return;
    }
    require(!picture.isNull(), "an empty picture instead of a refusal");
}

} // namespace

void checkBmp(FuzzInput input)
{
    checkDecoder(decodeBmp, input);
}
void checkJpeg(FuzzInput input)
{
    checkDecoder(decodeJpeg, input);
}
void checkIco(FuzzInput input)
{
    checkDecoder(decodeIco, input);
}
void checkWmf(FuzzInput input)
{
    checkDecoder(decodeWmf, input);
}
void checkEmf(FuzzInput input)
{
    checkDecoder(decodeEmf, input);
}
