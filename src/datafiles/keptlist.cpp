#include "datafiles/keptlist.h"

#include "datafiles/linesearch.h"
#include "datafiles/textfile.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';

// A hash of a line's text eight bytes at a time: codes and the other lines of a list are short.
std::uint64_t hashOf(std::string_view text)
{
    constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15;
    std::uint64_t hash = text.size() * multiplier;
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    };
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        mix(word);
    }
    if (at < text.size()) {
        std::uint64_t word = 0;
        for (std::size_t byte = 0; at + byte < text.size(); ++byte)
            word |= std::uint64_t(static_cast<unsigned char>(text[at + byte])) << (8 * byte);
        mix(word);
    }
    return hash * multiplier;
}

// Calls visit(start, lineText) for every line of `text` as TextFile reads it, in order: the lines
// are cut a block at a time, so that their views need no memory of the text's size.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit)
{
    constexpr std::size_t blockSize = std::size_t(64) << 10;
    std::vector<std::string_view> texts;
    std::vector<std::size_t> nextStarts;
    std::size_t from = 0;
    std::size_t end = 0;
    while (from < text.size()) {
        end = std::min(text.size(), std::max(end, from) + blockSize); // a longer line: a longer cut
        texts.clear();
        nextStarts.clear();
        from = cutLines(text.data(), from, end, end == text.size(), texts, nextStarts);
        for (const std::string_view line : texts)
            visit(std::size_t(line.data() - text.data()), line);
    }
}

// About two lines a bucket for a list's usual lines of 14 bytes, CR LF included.
unsigned bucketBitsFor(std::size_t textSize)
{
    unsigned bits = 0;
    while (bits < 31 && (std::size_t(1) << bits) < textSize / 32)
        ++bits;
    return bits;
}

bool sameRecords(const std::vector<std::vector<ProductRecord>> &a,
                 const std::vector<std::vector<ProductRecord>> &b)
{
    const auto sameRecord = [](const ProductRecord &x, const ProductRecord &y) {
        return x.name == y.name && x.price == y.price && x.picture == y.picture;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const auto &x, const auto &y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameRecord);
    });
}

} // namespace

ProductListIndex::ProductListIndex(std::string_view text)
    : text_(text), bucketBits_(bucketBitsFor(text.size()))
{
    // A counting sort of the lines' starts by bucket, stable, so that a bucket keeps file order.
    // Sorting 4 million lines into 2 million buckets at once waits on the memory at every line: the
    // lines are first parted by their buckets' first bits, and each part is then sorted in a
    // stretch of buckets that stays in the cache.
    const unsigned partBits = std::min(bucketBits_, 11u);
    std::vector<std::uint32_t> partBegins((std::size_t(1) << partBits) + 1, 0);
    const auto partOf = [&](std::size_t bucket) { return bucket >> (bucketBits_ - partBits); };
    forEachLine(text_, [&](std::size_t, std::string_view line) {
        ++partBegins[partOf(bucketOf(line)) + 1];
    });
    for (std::size_t part = 1; part < partBegins.size(); ++part)
        partBegins[part] += partBegins[part - 1];
    std::vector<std::uint64_t> parted(partBegins.back()); // a line's bucket and start
    forEachLine(text_, [&](std::size_t start, std::string_view line) {
        const std::size_t bucket = bucketOf(line);
        parted[partBegins[partOf(bucket)]++] = std::uint64_t(bucket) << 32 | start;
    });
    const auto bucketOfParted = [](std::uint64_t line) { return std::size_t(line >> 32); };
    bucketBegins_.assign((std::size_t(1) << bucketBits_) + 1, 0);
    for (const std::uint64_t line : parted)
        ++bucketBegins_[bucketOfParted(line) + 1];
    for (std::size_t b = 1; b < bucketBegins_.size(); ++b)
        bucketBegins_[b] += bucketBegins_[b - 1];
    starts_.resize(parted.size());
    for (const std::uint64_t line : parted)
        starts_[bucketBegins_[bucketOfParted(line)]++] = std::uint32_t(line);
    // Each begin has moved on to the next bucket's begin: moved back by one bucket.
    std::copy_backward(bucketBegins_.begin(), bucketBegins_.end() - 2, bucketBegins_.end() - 1);
    bucketBegins_[0] = 0;
}

std::size_t ProductListIndex::bucketOf(std::string_view lineText) const
{
    return bucketBits_ == 0 ? 0 : std::size_t(hashOf(lineText) >> (64 - bucketBits_));
}

std::string_view ProductListIndex::lineTextAt(std::size_t start) const
{
    const std::string_view rest = text_.substr(std::min(start, text_.size()));
    return rest.substr(0, rest.find_first_of("\r\n"));
}

std::size_t ProductListIndex::nextLineStart(std::size_t start) const
{
    const std::size_t lf = text_.find(lineFeed, start);
    return lf == std::string_view::npos ? text_.size() : lf + 1;
}

std::vector<ProductRecord> ProductListIndex::find(std::string_view code) const
{
    std::vector<ProductRecord> records;
    if (code.find_first_of("\r\n") != std::string_view::npos)
        return records; // no line's text holds a line end
    const std::size_t bucket = bucketOf(code);
    std::size_t firstCandidate = 0; // the lines before it are the last record's
    for (std::uint32_t i = bucketBegins_[bucket]; i < bucketBegins_[bucket + 1]; ++i) {
        const std::size_t start = starts_[i];
        if (start < firstCandidate || text_.compare(start, code.size(), code) != 0)
            continue;
        const std::size_t after = start + code.size();
        if (after < text_.size() && text_[after] != lineFeed && text_[after] != carriageReturn)
            continue;
        ProductRecord &record = records.emplace_back();
        std::size_t next = nextLineStart(start);
        for (std::string *field : {&record.name, &record.price, &record.picture}) {
            record.cutByTextEnd = next >= text_.size();
            *field = lineTextAt(next);
            next = nextLineStart(next);
        }
        firstCandidate = next;
    }
    return records;
}

std::optional<FileState> fileStateAskedAt(const std::string &path)
{
    struct statx info {};
    constexpr unsigned needed = STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_FORCE_SYNC, needed, &info) != 0 ||
        (info.stx_mask & needed) != needed)
        return std::nullopt;
    const auto timeOf = [](const statx_timestamp &t) {
        return timespec{time_t(t.tv_sec), long(t.tv_nsec)};
    };
    return FileState{makedev(info.stx_dev_major, info.stx_dev_minor), ino_t(info.stx_ino),
                     off_t(info.stx_size), timeOf(info.stx_mtime), timeOf(info.stx_ctime)};
}

ProductListRead readProductListWhileStill(const std::string &path,
                                          std::span<const std::string> codes)
{
    return {findProductRecordsOfEach(path, codes), true};
}

// The kept text, and its index, built on a thread of its own after the read: the scan that keeps
// the text waits for no index, and the next scan seldom comes within the build's tenth of a second.
struct KeptProductList::Kept {
    Kept(std::string path, const FileState &state, std::vector<char> bytes)
        : path(std::move(path)), state(state), text(std::move(bytes)),
          building(std::async(std::launch::async, [this] {
              ProductListIndex index(std::string_view(text.data(), text.size()));
              // The build's parted lines, as large as the index, are freed into the allocator's
              // pool of this thread, which would keep them resident beside the next copy.
              ::malloc_trim(0);
              return index;
          }))
    {
    }

    const ProductListIndex &readyIndex()
    {
        if (!index)
            index.emplace(building.get());
        return *index;
    }

    const std::string path;
    const FileState state;
    const std::vector<char> text;
    std::future<ProductListIndex> building; // waited for before the text goes
    std::optional<ProductListIndex> index;
};

KeptProductList::KeptProductList(ProductListReader read, FileStateCheck stateAt, SteadyNow now,
                                 std::chrono::nanoseconds granularity)
    : read_(std::move(read)), stateAt_(std::move(stateAt)), now_(std::move(now)),
      granularity_(granularity)
{
}

KeptProductList::~KeptProductList() = default;

std::size_t KeptProductList::keptTextSize() const
{
    return kept_ ? kept_->text.size() : 0;
}

void KeptProductList::see(const std::string &path, const std::optional<FileState> &state,
                          std::chrono::steady_clock::time_point at)
{
    if (!state)
        seen_.reset();
    else if (!seen_ || seen_->path != path || !(seen_->state == *state))
        seen_ = Seen{path, *state, at};
}

// Whether the state seen now was already seen a whole tick of the time stamps ago.
bool KeptProductList::stoodLongEnough(std::chrono::steady_clock::time_point at) const
{
    return seen_ && at - seen_->since >= granularity_;
}

std::vector<std::vector<ProductRecord>> KeptProductList::lookUp(const std::string &path,
                                                                std::span<const std::string> codes)
{
    // The time after the check, so that the state is known to have held by then.
    const std::optional<FileState> state = stateAt_(path);
    const std::chrono::steady_clock::time_point seenAt = now_();
    see(path, state, seenAt);
    if (kept_ && !(state && kept_->path == path && kept_->state == *state))
        kept_.reset();
    if (kept_)
        return lookUpInKept(path, codes);
    if (state && stoodLongEnough(seenAt) &&
        std::uint64_t(state->size) <= ProductListIndex::maxTextSize)
        return readAndKeep(path, codes, *state);
    return read_(path, codes).records;
}

// A code the kept read lacks may have been added by a write the state could not show: it is read
// afresh, and all the codes with it, so that they all come from one version of the list. So is a
// code whose last record the text's end cuts short.
std::vector<std::vector<ProductRecord>>
KeptProductList::lookUpInKept(const std::string &path, std::span<const std::string> codes)
{
    std::vector<std::vector<ProductRecord>> remembered;
    for (const std::string &code : codes)
        remembered.push_back(kept_->readyIndex().find(code));
    // A record that the text's end cuts short is the read's to judge (a Ctrl-Z may have ended it).
    const auto answered = [](const std::vector<ProductRecord> &records) {
        return !records.empty() && !records.back().cutByTextEnd;
    };
    if (std::all_of(remembered.begin(), remembered.end(), answered)) {
        ++answeredFromMemory_;
        return remembered;
    }
    ProductListRead fresh = read_(path, codes);
    if (!sameRecords(fresh.records, remembered)) {
        // The list changed where its state did not show it: it is read until it has stood still
        // again.
        kept_.reset();
        seen_.reset();
    }
    return std::move(fresh.records);
}

std::vector<std::vector<ProductRecord>>
KeptProductList::readAndKeep(const std::string &path, std::span<const std::string> codes,
                             const FileState &before)
{
    TextFileCopy copy{std::size_t(before.size)};
    ProductListRead fresh = read_(path, codes);
    const std::optional<FileState> after = stateAt_(path);
    see(path, after, now_());
    if (fresh.whole && copy.whole() && after && *after == before)
        kept_ = std::make_unique<Kept>(path, before, copy.takeText());
    return std::move(fresh.records);
}
