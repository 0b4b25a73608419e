#include "check/storedtext.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr char endOfText = '\x1a';

// Ctrl-Z counts as blank too, so a file padded with a run of them hides no text.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == endOfText;
}

struct LineEnds {
    qint64 lineFeeds = 0;
    qint64 carriageReturns = 0;
    qint64 crLfPairs = 0;
};

// The line ends of a chunk in one pass over it. Counted, not searched for, as a list of CR LF
// lines has millions of them: in blocks short enough for counters of one byte, which the
// compiler turns into vector code.
LineEnds countLineEnds(const char *bytes, qint64 size)
{
    // 255 is the most a one-byte counter holds, so even a block of nothing but line feeds does not
    // wrap before it is added to `ends`.
    constexpr qint64 block = 255;
    LineEnds ends;
    // Each step also looks at the byte after it, so the loop stops short of the last byte, which
    // is counted below without a pair. `size` has to be at least 1.
    for (qint64 start = 0; start + 1 < size; start += block) {
        const qint64 stop = std::min(size - 1, start + block);
        unsigned char lineFeeds = 0, carriageReturns = 0, pairs = 0;
        for (qint64 i = start; i < stop; ++i) {
            const bool carriageReturn = bytes[i] == '\r';
            lineFeeds += bytes[i] == '\n';
            carriageReturns += carriageReturn;
            pairs += carriageReturn & (bytes[i + 1] == '\n');
        }
        ends.lineFeeds += lineFeeds;
        ends.carriageReturns += carriageReturns;
        ends.crLfPairs += pairs;
    }
    ends.lineFeeds += bytes[size - 1] == '\n';
    ends.carriageReturns += bytes[size - 1] == '\r';
    return ends;
}

} // namespace

// Takes the file a chunk at a time and keeps what the findings need of the text before the first
// Ctrl-Z, and whether anything but blanks follows that Ctrl-Z.
class StoredBytes {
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
        // The line is set after takeText, when lineFeeds_ covers all text before the Ctrl-Z. Being
        // at least 1, it also marks the text as ended, so the call for the remaining bytes takes
        // the branch above; with no bytes left, all_of is true and nothing counts as hidden.
        if (stop) {
            endOfTextLine_ = lineFeeds_ + 1;
            take(stop + 1, size - textSize - 1);
        }
    }

    // Whether the checkout reads the lines as they were written.
    bool report(const QString &file, Findings &findings)
    {
        if (utf16_) {
            findings.error(
                file, 1,
                QStringLiteral("soubor je uložen v UTF-16 (v Poznámkovém bloku „Unicode“): "
                               "pokladna v něm nenajde žádný kód; uložte ho v kódování ANSI "
                               "(Windows-1250)"));
            return false;
        }
        endZeroRun();
        if (zeroRuns_ > 0)
            findings.error(
                file, firstZeroRunLine_,
                QStringLiteral("soubor je od tohoto řádku poškozený: místo textu má %1 nulových "
                               "bajtů za sebou, jak je zanechá nedokončené uložení nebo chyba "
                               "disku; obnovte soubor ze zálohy%2")
                    .arg(firstZeroRunBytes_)
                    .arg(zeroRuns_ > 1
                             ? QStringLiteral(" (takových úseků v souboru: %1)").arg(zeroRuns_)
                             : QString()));
        if (lineFeeds_ == 0 && loneCarriageReturns_ > 0) {
            findings.error(
                file, 1,
                QStringLiteral("řádky končí jen znakem CR (bez LF), jak je ukládají staré "
                               "programy pro Mac: pokladna přečte jen první řádek; uložte "
                               "soubor s konci řádků Windows (CR LF)"));
            return false;
        }
        if (loneCarriageReturns_ > 0)
            findings.error(
                file, firstLoneCarriageReturnLine_,
                QStringLiteral("znak CR bez LF uprostřed řádku: pokladna z řádku přečte jen "
                               "text před ním, zbytek až do konce řádku přeskočí (takových "
                               "míst v souboru: %1)")
                    .arg(loneCarriageReturns_));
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
        return true;
    }

    // Adds one for a last line without LF: "a\nb" and "a\nb\n" both give 2. A file with no text
    // gives 0, as lastByte_ is empty.
    qint64 lines() const { return lineFeeds_ + (lastByte_ && *lastByte_ != '\n' ? 1 : 0); }

private:
    void takeStart(const char *bytes, qint64 size)
    {
        atStart_ = false;
        const QByteArrayView start(bytes, size);
        if (start.startsWith("\xEF\xBB\xBF"))
            byteOrderMark_ = "UTF-8";
        utf16_ = startsAsUtf16(start);
    }

    // A CR not followed by LF ends the line's text for the checkout, which then skips to the
    // next LF. `ends` are the chunk's counts.
    void countLoneCarriageReturns(const char *bytes, qint64 size, const LineEnds &ends)
    {
        // Settles a CR that ended the chunk before: unless this chunk starts with LF it was lone,
        // on line lineFeeds_ + 1, because this chunk's line feeds are not added yet. A CR that
        // ends the whole text is never settled and so not counted.
        if (carriageReturnAtEnd_ && bytes[0] != '\n' && loneCarriageReturns_++ == 0)
            firstLoneCarriageReturnLine_ = lineFeeds_ + 1;
        carriageReturnAtEnd_ = bytes[size - 1] == '\r';
        // "a\rb\r\nc\r" has 3 CRs, 1 pair and a CR at the end, so 3 - 1 - 1 = 1 is lone; the last
        // one waits for the next chunk.
        const qint64 lone = ends.carriageReturns - ends.crLfPairs - (carriageReturnAtEnd_ ? 1 : 0);
        if (lone > 0 && loneCarriageReturns_ == 0)
            firstLoneCarriageReturnLine_ = lineFeeds_ + firstLoneCarriageReturnLineIn(bytes, size);
        loneCarriageReturns_ += lone;
    }

    // Called only when the counts show a lone CR before the last byte, so the loop finds it. Lines
    // count from 1 within the chunk.
    static qint64 firstLoneCarriageReturnLineIn(const char *bytes, qint64 size)
    {
        for (qint64 i = 0, line = 1; i + 1 < size; ++i) {
            if (bytes[i] == '\r' && bytes[i + 1] != '\n')
                return line;
            line += bytes[i] == '\n' ? 1 : 0;
        }
        return 1;
    }

    // The runs of NUL bytes of at least zeroRunBytes. A file extended past its text is NUL bytes
    // to its end, chunk after chunk, which are passed over whole.
    void countZeroRuns(const char *bytes, qint64 size)
    {
        const char *end = bytes + size;
        const char *p = bytes;
        if (zeroRun_ == 0) {
            p = static_cast<const char *>(std::memchr(bytes, 0, std::size_t(size)));
        } else if (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, std::size_t(size - 1)) == 0) {
            zeroRun_ += size; // every byte equals the one after it, and the first is NUL
            return;
        }
        for (; p != nullptr && p != end; ++p) {
            if (*p != 0) {
                endZeroRun();
            } else if (++zeroRun_ == zeroRunBytes && zeroRuns_ == 0) {
                // A run holds no LF: it starts on the line of this byte.
                firstZeroRunLine_ = lineFeeds_ + std::count(bytes, p, '\n') + 1;
            }
        }
    }

    void endZeroRun()
    {
        if (zeroRun_ >= zeroRunBytes && zeroRuns_++ == 0)
            firstZeroRunBytes_ = zeroRun_;
        zeroRun_ = 0;
    }

    void takeText(const char *bytes, qint64 size)
    {
        if (size == 0)
            return;
        lastByte_ = bytes[size - 1];
        const LineEnds ends = countLineEnds(bytes, size);
        countLoneCarriageReturns(bytes, size, ends);
        countZeroRuns(bytes, size);
        if (!firstNonAsciiLine_) {
            const char *nonAscii =
                std::find_if(bytes, bytes + size, [](char c) { return (c & 0x80) != 0; });
            if (nonAscii != bytes + size)
                firstNonAsciiLine_ = lineFeeds_ + std::count(bytes, nonAscii, '\n') + 1;
        }
        lineFeeds_ += ends.lineFeeds;
        // The chunks before the first byte beyond ASCII are valid UTF-8 and end no sequence.
        if (firstNonAsciiLine_ && !utf8_.hasError())
            static_cast<void>(
                QString(utf8_.decode(QByteArrayView(bytes, size)))); // decodes when converted
    }

    bool atStart_ = true;
    const char *byteOrderMark_ = nullptr;
    bool utf16_ = false;
    qint64 loneCarriageReturns_ = 0;
    qint64 firstLoneCarriageReturnLine_ = 0;
    bool carriageReturnAtEnd_ = false;
    qint64 lineFeeds_ = 0;
    std::optional<char> lastByte_;
    qint64 firstNonAsciiLine_ = 0;
    QStringDecoder utf8_{QStringDecoder::Utf8};
    qint64 endOfTextLine_ = 0;
    bool hiddenText_ = false;
    qint64 zeroRun_ = 0;  // the NUL bytes up to the last byte taken
    qint64 zeroRuns_ = 0; // of zeroRunBytes and more
    qint64 firstZeroRunLine_ = 0;
    qint64 firstZeroRunBytes_ = 0;
};

bool startsAsUtf16(QByteArrayView start)
{
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        return true;
    // A file filled with NUL bytes has as many zeros as UTF-16 has, and more.
    const QByteArrayView sampled = start.first(std::min<qsizetype>(start.size(), utf16Sample));
    if (std::search_n(sampled.begin(), sampled.end(), zeroRunBytes, '\0') != sampled.end())
        return false;
    // Text of the Latin letters in UTF-16 without a byte-order mark: every other byte is zero.
    const qsizetype sample = std::min<qsizetype>(start.size(), utf16Sample) & ~qsizetype(1);
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i < sample; ++i)
        zeros[i % 2] += start[i] == 0 ? 1 : 0;
    return sample >= 8 && std::max(zeros[0], zeros[1]) * 4 > sample;
}

StoredTextCheck::StoredTextCheck() : bytes_(std::make_unique<StoredBytes>()) {}

StoredTextCheck::~StoredTextCheck() = default;
StoredTextCheck::StoredTextCheck(StoredTextCheck &&) noexcept = default;
StoredTextCheck &StoredTextCheck::operator=(StoredTextCheck &&) noexcept = default;

void StoredTextCheck::take(const char *bytes, qint64 size)
{
    // In pieces, as the check of UTF-8 converts a piece at a time until the text is no UTF-8.
    constexpr qint64 pieceSize = qint64(1) << 20;
    for (qint64 done = 0; done < size; done += pieceSize)
        bytes_->take(bytes + done, std::min(pieceSize, size - done));
}

StoredText StoredTextCheck::report(const QString &file, Findings &findings)
{
    const bool readAsLines = bytes_->report(file, findings);
    return {bytes_->lines(), readAsLines};
}
