#include "check/storedtext.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr qint64 chunkSize = qint64(1) << 20;
constexpr char endOfText = '\x1a';

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == endOfText;
}

// Reads the file a chunk at a time and keeps what the findings need of the text before the first
// Ctrl-Z, and whether anything but blanks follows that Ctrl-Z.
class StoredText {
public:
    void take(const char *bytes, qint64 size)
    {
        if (atStart_)
            takeStart(bytes, size);
        if (endOfTextLine_) {
            hiddenText_ = hiddenText_ || !std::all_of(bytes, bytes + size, isBlank);
            return;
        }
        const char *stop =
            static_cast<const char *>(std::memchr(bytes, endOfText, std::size_t(size)));
        const qint64 textSize = stop ? stop - bytes : size;
        takeText(bytes, textSize);
        if (stop) {
            endOfTextLine_ = lineFeeds_ + 1;
            take(stop + 1, size - textSize - 1);
        }
    }

    void report(const QString &file, Findings &findings)
    {
        if (byteOrderMark_)
            findings.error(
                file, 1,
                QStringLiteral("soubor začíná značkou pořadí bajtů (BOM), je tedy uložen v %1 "
                               "a jeho první řádek začíná znaky navíc; uložte ho ve "
                               "Windows-1250")
                    .arg(byteOrderMark_));
        else if (firstNonAsciiLine_ && !utf8_.hasError())
            findings.error(
                file, firstNonAsciiLine_,
                QStringLiteral("soubor je uložen v UTF-8 (české znaky se zobrazí špatně); "
                               "uložte ho ve Windows-1250"));
        if (endOfTextLine_ && hiddenText_)
            findings.error(
                file, endOfTextLine_,
                QStringLiteral(
                    "znak Ctrl-Z ukončí text: co stojí za ním, pokladna nikdy nepřečte"));
    }

    qint64 lines() const { return lineFeeds_ + (lastByte_ && *lastByte_ != '\n' ? 1 : 0); }

private:
    void takeStart(const char *bytes, qint64 size)
    {
        atStart_ = false;
        const QByteArrayView start(bytes, size);
        if (start.startsWith("\xEF\xBB\xBF"))
            byteOrderMark_ = "UTF-8";
        else if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
            byteOrderMark_ = "UTF-16";
    }

    void takeText(const char *bytes, qint64 size)
    {
        if (size == 0)
            return;
        lastByte_ = bytes[size - 1];
        if (!firstNonAsciiLine_) {
            const char *nonAscii =
                std::find_if(bytes, bytes + size, [](char c) { return (c & 0x80) != 0; });
            if (nonAscii != bytes + size)
                firstNonAsciiLine_ = lineFeeds_ + std::count(bytes, nonAscii, '\n') + 1;
        }
        lineFeeds_ += std::count(bytes, bytes + size, '\n');
        // The chunks before the first byte beyond ASCII are valid UTF-8 and end no sequence.
        if (firstNonAsciiLine_ && !utf8_.hasError())
            static_cast<void>(
                QString(utf8_.decode(QByteArrayView(bytes, size)))); // decodes when converted
    }

    bool atStart_ = true;
    const char *byteOrderMark_ = nullptr;
    qint64 lineFeeds_ = 0;
    std::optional<char> lastByte_;
    qint64 firstNonAsciiLine_ = 0;
    QStringDecoder utf8_{QStringDecoder::Utf8};
    qint64 endOfTextLine_ = 0;
    bool hiddenText_ = false;
};

} // namespace

qint64 checkStoredText(const QString &path, const QString &file, Findings &findings)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return 0;
    StoredText text;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    for (qint64 count; (count = input.read(chunk.data(), chunkSize)) > 0;)
        text.take(chunk.constData(), count);
    text.report(file, findings);
    return text.lines();
}
