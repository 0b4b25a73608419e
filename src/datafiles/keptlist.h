#pragma once

#include "datafiles/productlist.h"
#include "datafiles/stillfile.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The codes of a product list's text, found without reading the text line by line: every line's
// start, grouped by a hash of its text and in file order within a group. It answers exactly what
// searchProductListForEach answers over a TextFile of the same text (lines ended by LF, CR LF or a
// CR that ends the line's text, a last line without a line end, a matched code's next three lines
// its fields and no candidates for that code).
class ProductListIndex {
public:
    // The text must stay as it is, and where it is, while the index is used; it is at most
    // maxTextSize bytes long.
    explicit ProductListIndex(std::string_view text);

    static constexpr std::size_t maxTextSize = UINT32_MAX;

    std::vector<ProductRecord> find(std::string_view code) const;

private:
    std::string_view lineTextAt(std::size_t start) const;
    std::size_t nextLineStart(std::size_t start) const;
    std::size_t bucketOf(std::string_view lineText) const;

    std::string_view text_;
    unsigned bucketBits_;
    // The lines of bucket b start at starts_[bucketBegins_[b]] up to starts_[bucketBegins_[b + 1]].
    std::vector<std::uint32_t> bucketBegins_;
    std::vector<std::uint32_t> starts_;
};

// What a read of the product list gave, and whether its text was the list's whole text (not cut
// off by a save). Only a whole read is kept.
struct ProductListRead {
    std::vector<std::vector<ProductRecord>> records;
    bool whole = true;
};

// A read of the list at a path for several codes at once, opening it through TextFile.
using ProductListReader =
    std::function<ProductListRead(const std::string &path, std::span<const std::string> codes)>;
// What the file system says of the file at a path now, or nothing when it says nothing.
using FileStateCheck = std::function<std::optional<FileState>(const std::string &path)>;
using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

// The state of the file at `path` as the file system's server has it, not as this machine's cache
// of a share's attributes remembers it (statx with AT_STATX_FORCE_SYNC: a network file system
// asks its server; a local one answers at once). Nothing when it cannot be told.
std::optional<FileState> fileStateAskedAt(const std::string &path);

// The read the lookup makes today: findProductRecordsOfEach, which waits while the list is saved.
ProductListRead readProductListWhileStill(const std::string &path,
                                          std::span<const std::string> codes);

// Time stamps of a file count in ticks of at most this: FAT keeps two seconds, some shares one,
// and a local file system stamps with the kernel's coarse clock, milliseconds apart.
inline constexpr std::chrono::seconds fileTimeGranularity{2};

// The product list kept as the last whole read of it took it, answering a scan from memory while
// the file is as it was then. lookUp gives what findProductRecordsOfEach gives.
//
// A kept read is used only while the file's device, inode, size and modification and change times
// are those it had when it was read, and only when it had already shown that state for longer than
// its time stamps' granularity on this till's steady clock before the read began: a write after
// that falls in a later tick of the stamps, whatever the writer's clock says, so it changes the
// state, while a write within the tick the state was first seen in was read. A code the kept read
// does not have is looked for in a fresh read before it is called unknown, so a product added by
// a write the state could not show is found at its first scan. Nothing watches the file between
// scans.
class KeptProductList {
public:
    explicit KeptProductList(ProductListReader read = readProductListWhileStill,
                             FileStateCheck stateAt = fileStateAskedAt,
                             SteadyNow now = std::chrono::steady_clock::now,
                             std::chrono::nanoseconds granularity = fileTimeGranularity);
    ~KeptProductList();
    KeptProductList(const KeptProductList &) = delete;
    KeptProductList &operator=(const KeptProductList &) = delete;

    std::vector<std::vector<ProductRecord>> lookUp(const std::string &path,
                                                   std::span<const std::string> codes);

    // The bytes of text kept, 0 when none is.
    std::size_t keptTextSize() const;
    // How many lookups were answered from memory, for tests and measurements.
    std::uint64_t answeredFromMemory() const { return answeredFromMemory_; }

private:
    struct Kept;
    struct Seen {
        std::string path;
        FileState state;
        std::chrono::steady_clock::time_point since;
    };

    void see(const std::string &path, const std::optional<FileState> &state,
             std::chrono::steady_clock::time_point at);
    bool stoodLongEnough(std::chrono::steady_clock::time_point at) const;
    std::vector<std::vector<ProductRecord>> lookUpInKept(const std::string &path,
                                                         std::span<const std::string> codes);
    std::vector<std::vector<ProductRecord>> readAndKeep(const std::string &path,
                                                        std::span<const std::string> codes,
                                                        const FileState &before);

    ProductListReader read_;
    FileStateCheck stateAt_;
    SteadyNow now_;
    std::chrono::nanoseconds granularity_;
    std::optional<Seen> seen_;
    std::unique_ptr<Kept> kept_;
    std::uint64_t answeredFromMemory_ = 0;
};
