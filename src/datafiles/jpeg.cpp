#include "datafiles/jpeg.h"

#include "datafiles/error.h"
#include "datafiles/picturesize.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return; the decoder jumps
// back to the point where decoding started and turns libjpeg's own message into a DataError.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpBack(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg only warns when the picture data ends early and fills the rest of the picture with
// grey; such a picture is incomplete, so those warnings fail like errors. Other warnings and
// trace messages are dropped, as nothing here prints to the console.
void onMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        jumpBack(info);
}

void ignoreOutput(j_common_ptr) {}

QRgb rgbFromCmyk(int c, int m, int y, int k, bool inverted)
{
    // An Adobe marker means the file stores 255 minus each ink, the way such files come.
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    return qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
}

// Owns the libjpeg decompressor. Everything that can jump back runs inside decode(), whose frame
// holds no object with a destructor; the picture is a member, so it stays valid across a jump.
class JpegReader {
public:
    JpegReader()
    {
        info_.err = jpeg_std_error(&errors_.base);
        errors_.base.error_exit = jumpBack;
        errors_.base.emit_message = onMessage;
        errors_.base.output_message = ignoreOutput;
        jpeg_create_decompress(&info_);
    }
    ~JpegReader() { jpeg_destroy_decompress(&info_); }
    JpegReader(const JpegReader &) = delete;
    JpegReader &operator=(const JpegReader &) = delete;

    // Returns false with message() set when libjpeg refuses the data.
    bool decode(const QByteArray &bytes);
    const char *message() const { return errors_.message; }
    QImage picture;

private:
    void chooseOutput();
    void readRows();
    void readCmykRows();

    jpeg_decompress_struct info_{};
    ErrorManager errors_{};
    std::vector<JSAMPLE> cmykRow_;
};

bool JpegReader::decode(const QByteArray &bytes)
{
    if (setjmp(errors_.jump))
        return false;
    jpeg_mem_src(&info_, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info_, TRUE);
    checkPictureSize(info_.image_width, info_.image_height);
    chooseOutput();
    jpeg_start_decompress(&info_);
    if (info_.out_color_space == JCS_CMYK)
        readCmykRows();
    else
        readRows();
    // The rows are complete; what follows them (the end marker, trailing bytes) is not needed.
    return true;
}

// libjpeg-turbo writes the rows straight into the picture's memory in QImage's 32-bit layout
// (blue, green, red, 255 on little-endian machines), grey pictures included, so no second copy
// of a large picture is made.
constexpr J_COLOR_SPACE pictureLayout =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

void JpegReader::chooseOutput()
{
    const bool inks = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    info_.out_color_space = inks ? JCS_CMYK : pictureLayout;
    picture = QImage(info_.image_width, info_.image_height, QImage::Format_ARGB32);
    if (picture.isNull())
        throw DataError("Not enough memory for the picture");
    if (inks)
        cmykRow_.resize(std::size_t(info_.image_width) * 4);
}

void JpegReader::readRows()
{
    while (info_.output_scanline < info_.output_height) {
        JSAMPROW row = picture.scanLine(int(info_.output_scanline));
        jpeg_read_scanlines(&info_, &row, 1);
    }
}

void JpegReader::readCmykRows()
{
    const bool inverted = info_.saw_Adobe_marker;
    while (info_.output_scanline < info_.output_height) {
        auto *target = reinterpret_cast<QRgb *>(picture.scanLine(int(info_.output_scanline)));
        JSAMPROW row = cmykRow_.data();
        jpeg_read_scanlines(&info_, &row, 1);
        for (JDIMENSION x = 0; x < info_.output_width; ++x) {
            const JSAMPLE *ink = row + 4 * x;
            target[x] = rgbFromCmyk(ink[0], ink[1], ink[2], ink[3], inverted);
        }
    }
}

} // namespace

QImage decodeJpeg(const QByteArray &bytes)
{
    JpegReader reader;
    if (!reader.decode(bytes))
        throw DataError(reader.message());
    // Every pixel is opaque, so the picture is RGB32 as it stands.
    reader.picture.reinterpretAsFormat(QImage::Format_RGB32);
    return reader.picture;
}
