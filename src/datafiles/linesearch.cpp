/*
 * Finds a whole line in a byte buffer and cuts a buffer into lines, with vector instructions where
 * build and processor have them. The line search and the cutting both ask resolve() which
 * instructions to use, go through whole 64-byte blocks first and finish the remainder in a plain
 * loop, so the answer does not depend on the choice. The search filters positions by three bytes
 * and compares the survivors in full. The cutting shows the line ends, in ascending order, to one
 * LineCut, which carries an unfinished line from the blocks into the plain loop.
 */
#include "datafiles/linesearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define POKLADNA_VECTOR_SEARCH 1
#include <immintrin.h>
#endif

namespace {

constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';
constexpr std::size_t blockSize = 64;

// The byte after the line is tested first, which costs one load and keeps "12" from matching the
// line "123". With lf below `to`, the farthest byte read is at most to + line.size() - 1.
bool lineFollows(const char *data, std::size_t lf, std::string_view line)
{
    const char end = data[lf + 1 + line.size()];
    return (end == lineFeed || end == carriageReturn) &&
           std::memcmp(data + lf + 1, line.data(), line.size()) == 0;
}

std::size_t findPlain(const char *data, std::size_t from, std::size_t to, std::string_view line)
{
    // After a rejected LF the increment moves on by one byte only, so an LF directly behind it, as
    // around an empty line, is still tried.
    for (std::size_t p = from; p < to; ++p) {
        const void *lf = std::memchr(data + p, lineFeed, to - p);
        if (lf == nullptr)
            break;
        p = std::size_t(static_cast<const char *>(lf) - data);
        if (lineFollows(data, p, line))
            return p;
    }
    return to;
}

#ifdef POKLADNA_VECTOR_SEARCH

// The vector searches look at a block of 64 positions at once and keep those with three bytes
// right: the LF, the line's last byte (the LF itself for the empty line) and the line end after
// it. Few positions pass, and only those are compared in full. Each looks at the whole blocks of
// [from, to) and returns the LF before the line, or `to`.

std::size_t firstMatchAmong(const char *data, std::size_t block, std::uint64_t passed,
                            std::string_view line)
{
    // Clearing the lowest set bit visits the candidates in ascending order, so the first full
    // match is the earliest: binary 10100 gives bit 2, then bit 4. The zero test also guards
    // __builtin_ctzll, which is undefined for 0.
    for (; passed != 0; passed &= passed - 1) {
        const std::size_t lf = block + std::size_t(__builtin_ctzll(passed));
        if (std::memcmp(data + lf + 1, line.data(), line.size()) == 0)
            return lf;
    }
    return SIZE_MAX;
}

char lastByteOf(std::string_view line)
{
    // back() is undefined on an empty view. With length 0 the byte at + n is the LF itself, so the
    // second test just repeats the first.
    return line.empty() ? lineFeed : line.back();
}

__m128i load(const char *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

__m128i passSse2(const char *at, std::size_t n, __m128i lastBytes)
{
    const __m128i lineFeeds = _mm_set1_epi8(lineFeed);
    // For "AB", n is 2: LF at 0, B at 2, the line end at 3. For a block at p the last load ends at
    // p + 64 + n, which stays within to + n because p + 64 <= to.
    const __m128i after = load(at + n + 1);
    const __m128i lineEnds = _mm_or_si128(_mm_cmpeq_epi8(after, lineFeeds),
                                          _mm_cmpeq_epi8(after, _mm_set1_epi8(carriageReturn)));
    return _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(load(at), lineFeeds), _mm_cmpeq_epi8(load(at + n), lastBytes)),
        lineEnds);
}

std::uint64_t bitsOf(__m128i passed)
{
    return unsigned(_mm_movemask_epi8(passed));
}

std::size_t findSse2(const char *data, std::size_t from, std::size_t to, std::string_view line)
{
    const __m128i lastBytes = _mm_set1_epi8(lastByteOf(line));
    for (std::size_t p = from; p + blockSize <= to; p += blockSize) {
        const __m128i a = passSse2(data + p, line.size(), lastBytes);
        const __m128i b = passSse2(data + p + 16, line.size(), lastBytes);
        const __m128i c = passSse2(data + p + 32, line.size(), lastBytes);
        const __m128i d = passSse2(data + p + 48, line.size(), lastBytes);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0)
            continue;
        // Bit i stands for position p + i: a hit in byte 5 of c becomes bit 32 + 5 = 37.
        const std::uint64_t passed =
            bitsOf(a) | bitsOf(b) << 16 | bitsOf(c) << 32 | bitsOf(d) << 48;
        if (const std::size_t lf = firstMatchAmong(data, p, passed, line); lf != SIZE_MAX)
            return lf;
    }
    return to;
}

// Lets these functions use AVX2 in a build for plain x86-64; they may run only where
// canRun(LineSearch::Avx2) holds.
#define POKLADNA_AVX2 __attribute__((target("avx2")))

POKLADNA_AVX2 __m256i loadWide(const char *at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
}

POKLADNA_AVX2 __m256i passAvx2(const char *at, std::size_t n, __m256i lastBytes)
{
    const __m256i lineFeeds = _mm256_set1_epi8(lineFeed);
    const __m256i after = loadWide(at + n + 1);
    const __m256i lineEnds =
        _mm256_or_si256(_mm256_cmpeq_epi8(after, lineFeeds),
                        _mm256_cmpeq_epi8(after, _mm256_set1_epi8(carriageReturn)));
    return _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(loadWide(at), lineFeeds),
                                             _mm256_cmpeq_epi8(loadWide(at + n), lastBytes)),
                            lineEnds);
}

POKLADNA_AVX2 std::uint64_t bitsOf(__m256i passed)
{
    // The mask fills all 32 bits of an int. Without the cast, a hit in byte 31 would make it
    // negative, and widening would set the upper 32 bits as well.
    return unsigned(_mm256_movemask_epi8(passed));
}

POKLADNA_AVX2 std::size_t findAvx2(const char *data, std::size_t from, std::size_t to,
                                   std::string_view line)
{
    const __m256i lastBytes = _mm256_set1_epi8(lastByteOf(line));
    for (std::size_t p = from; p + blockSize <= to; p += blockSize) {
        const __m256i a = passAvx2(data + p, line.size(), lastBytes);
        const __m256i b = passAvx2(data + p + 32, line.size(), lastBytes);
        const __m256i any = _mm256_or_si256(a, b);
        if (_mm256_testz_si256(any, any))
            continue;
        if (const std::size_t lf = firstMatchAmong(data, p, bitsOf(a) | bitsOf(b) << 32, line);
            lf != SIZE_MAX)
            return lf;
    }
    return to;
}

// The LF and the CR bytes among 64, a bit each.
struct LineEndBits {
    std::uint64_t lineFeeds;
    std::uint64_t carriageReturns;
};

LineEndBits lineEndBitsSse2(const char *at)
{
    const __m128i lineFeeds = _mm_set1_epi8(lineFeed);
    const __m128i carriageReturns = _mm_set1_epi8(carriageReturn);
    LineEndBits bits{0, 0};
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = load(at + 16 * part);
        bits.lineFeeds |= bitsOf(_mm_cmpeq_epi8(bytes, lineFeeds)) << (16 * part);
        bits.carriageReturns |= bitsOf(_mm_cmpeq_epi8(bytes, carriageReturns)) << (16 * part);
    }
    return bits;
}

#endif

// Cuts lines at the line ends it is shown, in the order they stand.
class LineCut {
public:
    // The texts are views into `data`, so the buffer must outlive them. Both vectors are appended
    // to, not cleared.
    LineCut(const char *data, std::size_t from, std::vector<std::string_view> &texts,
            std::vector<std::size_t> &nextStarts)
        : data_(data), start_(from), texts_(texts), nextStarts_(nextStarts)
    {
    }

    // A line's text ends at its first CR; the line ends at the LF after it.
    void lineEndAt(std::size_t at, bool isLineFeed)
    {
        if (!isLineFeed) {
            // The minimum keeps the first CR: in "a\r\rb\n" it stays at 1, and the text is "a".
            textEnd_ = std::min(textEnd_, at);
            return;
        }
        cutUpTo(at, at + 1);
    }

    // The text's last line, without an LF after it.
    void endAt(std::size_t end)
    {
        // A text that ends with an LF gets no extra empty line after it.
        if (start_ < end)
            cutUpTo(end, end);
    }

    // A CR already seen in the uncut line is not handed over; a later call has to start here and
    // meet it again.
    std::size_t uncut() const { return start_; }

private:
    void cutUpTo(std::size_t end, std::size_t nextStart)
    {
        // "AB\r\n" from 0 has its CR at 2 and LF at 3: length 2, next start 4.
        texts_.emplace_back(data_ + start_, std::min(textEnd_, end) - start_);
        nextStarts_.push_back(nextStart);
        start_ = nextStart;
        // A CR left over from this line would lie before the new start and make the next length
        // wrap around.
        textEnd_ = SIZE_MAX;
    }

    const char *data_;
    std::size_t start_;              // of the line being cut
    std::size_t textEnd_ = SIZE_MAX; // its first CR, once one is seen
    std::vector<std::string_view> &texts_;
    std::vector<std::size_t> &nextStarts_;
};

// An explicit choice is returned unchecked, so the caller must have asked canRun() first. The
// processor is queried once, at the first use of Fastest.
LineSearch resolve(LineSearch search)
{
    if (search != LineSearch::Fastest)
        return search;
    static const LineSearch fastest = canRun(LineSearch::Avx2)   ? LineSearch::Avx2
                                      : canRun(LineSearch::Sse2) ? LineSearch::Sse2
                                                                 : LineSearch::Plain;
    return fastest;
}

} // namespace

bool canRun(LineSearch search)
{
    switch (search) {
    case LineSearch::Plain:
    case LineSearch::Fastest: return true;
#ifdef POKLADNA_VECTOR_SEARCH
    // SSE2 belongs to every x86-64 processor.
    case LineSearch::Sse2: return true;
    case LineSearch::Avx2: return __builtin_cpu_supports("avx2");
#else
    default: return false;
#endif
    }
    return false;
}

std::size_t findLineAfterLineFeed(const char *data, std::size_t from, std::size_t to,
                                  std::string_view line, LineSearch search)
{
#ifdef POKLADNA_VECTOR_SEARCH
    // The whole blocks first; the few positions short of a block are left to the plain search.
    const LineSearch chosen = resolve(search);
    if (chosen != LineSearch::Plain) {
        const std::size_t lf = chosen == LineSearch::Avx2 ? findAvx2(data, from, to, line)
                                                          : findSse2(data, from, to, line);
        if (lf != to)
            return lf;
        // With 150 positions the blocks cover 128, leaving 22. A line reaching over a block's edge
        // is not missed, as it is tested where its LF stands.
        from += (to - from) / blockSize * blockSize;
    }
#else
    (void)search;
#endif
    return findPlain(data, from, to, line);
}

std::size_t cutLines(const char *data, std::size_t from, std::size_t end, bool ends,
                     std::vector<std::string_view> &texts, std::vector<std::size_t> &nextStarts,
                     LineSearch search)
{
    LineCut cut(data, from, texts, nextStarts);
    std::size_t p = from;
#ifdef POKLADNA_VECTOR_SEARCH
    // The time goes into the lines, not into finding their ends: SSE2's blocks serve for AVX2 too.
    if (resolve(search) != LineSearch::Plain) {
        for (; p + blockSize <= end; p += blockSize) {
            const LineEndBits bits = lineEndBitsSse2(data + p);
            // CRs and LFs are merged into one mask because LineCut needs them in buffer order.
            for (std::uint64_t any = bits.lineFeeds | bits.carriageReturns; any != 0;
                 any &= any - 1) {
                const int bit = __builtin_ctzll(any);
                cut.lineEndAt(p + std::size_t(bit), (bits.lineFeeds >> bit) & 1);
            }
        }
    }
#else
    (void)search;
#endif
    for (; p < end; ++p)
        if (data[p] == lineFeed || data[p] == carriageReturn)
            cut.lineEndAt(p, data[p] == lineFeed);
    if (ends)
        cut.endAt(end);
    return cut.uncut();
}
