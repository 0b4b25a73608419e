// The lookup handler of the checkout window, end to end on the offscreen platform: the search of
// the product list, the current item, the receipt line, the subtotal and the picture, and the
// repaint that shows them.
//
//   lookup_benchmark RECORDS:FOLDER:CODE[,CODE...] ... [benchmark options]
//
// Each argument names a data folder; Lookup/RECORDS scans its codes in turn (codes of different
// pictures, so that every lookup decodes one). ReceiptLine/LINES runs the same lookups on the
// first folder with a receipt of LINES lines, to show whether a line costs more on a long receipt.
// StillSearch/RECORDS is the lookup's search alone, which reads the list again while it is being
// saved; PlainSearch/RECORDS the same search over one read without the checks, its baseline.
// HeaderFill/LINES fills the receipt header from a template of LINES lines (FillReceiptHeader, up
// to the repaint); HeaderRead/LINES reads the same template alone, its baseline.
// The kept list (KeptProductList), each against StillSearch/RECORDS, today's full read:
// KeptLookUp/RECORDS looks up the codes in turn in an unchanged list, from memory, against
// StateCheck/RECORDS, the one check of the file's state it makes (Stat/RECORDS: the same with a
// plain stat); FirstScanAfterChange/RECORDS is a lookup right after the list's state changed;
// KeepingScan/RECORDS the one after that once the state has stood a tick of the time stamps, which
// reads the list and keeps its text; IndexBuild/RECORDS builds the index of a kept text, on the
// kept list's own thread after that read. KeptMemory/RECORDS makes 10,000 lookups, the list
// changing every 100 (so that its copy is replaced), and gives the resident memory after the first
// kept read and after the last lookup, and the bytes kept against the list's size, as counters.

#include "datafiles/keptlist.h"
#include "datafiles/productlist.h"
#include "datafiles/stillfile.h"
#include "datafiles/textfile.h"
#include "drivenwindows.h"
#include "platform/receipt.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

struct MeasuredFolder {
    std::string records;
    std::string path;
    std::vector<std::string> codes;
};

MeasuredFolder parseFolder(const std::string &argument)
{
    const std::size_t first = argument.find(':');
    const std::size_t second = argument.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        throw std::invalid_argument("expected RECORDS:FOLDER:CODES, got " + argument);
    return {argument.substr(0, first), argument.substr(first + 1, second - first - 1),
            splitCodes(argument.substr(second + 1))};
}

void enter(const MeasuredFolder &folder)
{
    if (::chdir(folder.path.c_str()) != 0)
        throw std::runtime_error("cannot enter " + folder.path);
}

void scanInTurn(benchmark::State &state, DrivenWindows &windows, const MeasuredFolder &folder)
{
    std::size_t next = 0;
    try {
        for (auto _ : state) {
            windows.scan(folder.codes[next]);
            next = (next + 1) % folder.codes.size();
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

void lookup(benchmark::State &state, DrivenWindows &windows, const MeasuredFolder &folder)
{
    enter(folder);
    Form1->FillReceiptHeader();
    scanInTurn(state, windows, folder);
}

// Leaves exactly `lines` lines on the receipt, cutting off what earlier runs appended or filling
// up with lines like the lookup's own.
void setReceiptLength(int lines)
{
    QPlainTextEdit *receipt = Form1->Memo1;
    const int blocks = receipt->document()->blockCount();
    if (blocks > lines) {
        QTextCursor cursor(receipt->document()->findBlockByNumber(lines - 1));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    for (int line = receipt->document()->blockCount(); line < lines; ++line)
        appendLine(receipt, QStringLiteral("Rohlík tukový 100 g = 2,90 Kč"));
    QCoreApplication::processEvents();
}

void receiptLine(benchmark::State &state, DrivenWindows &windows, const MeasuredFolder &folder)
{
    enter(folder);
    setReceiptLength(int(state.range(0)));
    scanInTurn(state, windows, folder);
}

// The search of the folder's list for its codes in turn, through `search`.
template <typename Search>
void searchInTurn(benchmark::State &state, const MeasuredFolder &folder, Search search)
{
    const std::string list = folder.path + "/data.txt";
    std::size_t next = 0;
    try {
        for (auto _ : state) {
            benchmark::DoNotOptimize(search(list, folder.codes[next]));
            next = (next + 1) % folder.codes.size();
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

void stillSearch(benchmark::State &state, const MeasuredFolder &folder)
{
    searchInTurn(state, folder, findProductRecords);
}

void plainSearch(benchmark::State &state, const MeasuredFolder &folder)
{
    searchInTurn(state, folder, [](const std::string &list, std::string_view code) {
        TextFile file(list);
        return searchProductList(file, code);
    });
}

// A kept list on a clock of the benchmark's own, moved on by a tick of the time stamps between
// the lookups that must stand apart, so that no run waits for the real clock.
struct KeptListOnOwnClock {
    std::chrono::steady_clock::time_point now{};
    KeptProductList list{readProductListWhileStill, fileStateAskedAt, [this] { return now; }};

    auto lookUp(const std::string &path, const std::string &code)
    {
        return list.lookUp(path, std::span(&code, 1));
    }
    void standStill() { now += 2 * fileTimeGranularity; }

    // Reads the list twice, a tick apart, so that the second read is kept, and waits for its index.
    void keep(const std::string &path, const std::string &code)
    {
        lookUp(path, code);
        standStill();
        lookUp(path, code);
        lookUp(path, code);
    }
};

// Gives the list new times ten seconds back: its state changes, and it is not taken for a list
// being saved, which a read would wait for.
void changeStateOf(const std::string &path)
{
    const timespec past{std::time(nullptr) - 10, 0};
    const timespec times[2] = {past, past};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot change the times of " + path);
}

void keptLookUp(benchmark::State &state, const MeasuredFolder &folder)
{
    const std::string list = folder.path + "/data.txt";
    KeptListOnOwnClock kept;
    kept.keep(list, folder.codes.front());
    const std::uint64_t fromMemoryBefore = kept.list.answeredFromMemory();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kept.lookUp(list, folder.codes[next]));
        next = (next + 1) % folder.codes.size();
    }
    if (kept.list.answeredFromMemory() - fromMemoryBefore != state.iterations())
        state.SkipWithError("a lookup was not answered from memory");
}

template <typename Check>
void checkStateInTurn(benchmark::State &state, const MeasuredFolder &folder, Check check)
{
    const std::string list = folder.path + "/data.txt";
    for (auto _ : state)
        benchmark::DoNotOptimize(check(list));
}

void stateCheck(benchmark::State &state, const MeasuredFolder &folder)
{
    checkStateInTurn(state, folder, fileStateAskedAt);
}

void plainStat(benchmark::State &state, const MeasuredFolder &folder)
{
    checkStateInTurn(state, folder, fileStateAt);
}

void firstScanAfterChange(benchmark::State &state, const MeasuredFolder &folder)
{
    const std::string list = folder.path + "/data.txt";
    KeptListOnOwnClock kept;
    kept.keep(list, folder.codes.front());
    for (auto _ : state) {
        state.PauseTiming();
        changeStateOf(list);
        state.ResumeTiming();
        benchmark::DoNotOptimize(kept.lookUp(list, folder.codes.front()));
    }
}

void keepingScan(benchmark::State &state, const MeasuredFolder &folder)
{
    const std::string list = folder.path + "/data.txt";
    KeptListOnOwnClock kept;
    for (auto _ : state) {
        state.PauseTiming();
        changeStateOf(list);
        kept.lookUp(list, folder.codes.front());
        kept.standStill();
        state.ResumeTiming();
        benchmark::DoNotOptimize(kept.lookUp(list, folder.codes.front()));
        state.PauseTiming();
        kept.lookUp(list, folder.codes.front()); // waits for the index, off the clock
        state.ResumeTiming();
    }
    if (kept.list.keptTextSize() == 0)
        state.SkipWithError("the list was not kept");
}

void indexBuild(benchmark::State &state, const MeasuredFolder &folder)
{
    const std::string list = folder.path + "/data.txt";
    std::vector<char> text;
    {
        TextFileCopy copy(std::filesystem::file_size(list));
        TextFile file(list);
        while (!file.atEnd())
            file.readLine();
        text = copy.takeText();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ProductListIndex(std::string_view(text.data(), text.size())));
}

std::int64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    std::int64_t resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

void keptMemory(benchmark::State &state, const MeasuredFolder &folder)
{
    const std::string list = folder.path + "/data.txt";
    KeptListOnOwnClock kept;
    kept.keep(list, folder.codes.front());
    const std::int64_t residentAtFirst = residentBytes();
    std::int64_t scans = 0;
    std::int64_t residentAtHalf = 0;
    for (auto _ : state) {
        if (scans == state.max_iterations / 2)
            residentAtHalf = residentBytes();
        if (++scans % 100 == 0) {
            changeStateOf(list);
            kept.lookUp(list, folder.codes.front());
            kept.standStill();
        }
        benchmark::DoNotOptimize(kept.lookUp(list, folder.codes[scans % folder.codes.size()]));
    }
    kept.lookUp(list, folder.codes.front()); // the last index built
    state.counters["rss_first_mb"] = double(residentAtFirst) / (1 << 20);
    state.counters["rss_half_mb"] = double(residentAtHalf) / (1 << 20);
    state.counters["rss_last_mb"] = double(residentBytes()) / (1 << 20);
    state.counters["kept_mb"] = double(kept.list.keptTextSize()) / (1 << 20);
    state.counters["list_mb"] = double(std::filesystem::file_size(list)) / (1 << 20);
}

// A header template of `lines` lines in a folder of its own beside the data folder's pictures
// (the windows go on showing them), entered: the shop's heading lines and the cashier line over
// and over.
void enterHeaderFolder(int lines, const MeasuredFolder &data)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pokladna-header-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder / "obrazky");
    std::filesystem::create_directory_symlink(std::filesystem::absolute(data.path) / "obrazky",
                                              folder / "obrazky");
    std::ofstream header(folder / "uctenka.txt", std::ios::binary | std::ios::trunc);
    for (int line = 0; line < lines; ++line)
        header << (line % 4 == 2 ? "\xa7\r\n" : "ROHLICEK - potraviny, Namesti Miru 12\r\n");
    header.close();
    std::filesystem::current_path(folder);
}

void headerFill(benchmark::State &state, const MeasuredFolder &data)
{
    enterHeaderFolder(int(state.range(0)), data);
    for (auto _ : state) {
        Form1->FillReceiptHeader();
        QCoreApplication::processEvents();
    }
}

void headerRead(benchmark::State &state, const MeasuredFolder &data)
{
    enterHeaderFolder(int(state.range(0)), data);
    for (auto _ : state)
        benchmark::DoNotOptimize(readLinesWhileStill("uctenka.txt", QString()));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::cerr
            << "usage: lookup_benchmark RECORDS:FOLDER:CODE[,CODE...] ... [benchmark options]\n";
        return 2;
    }
    std::vector<MeasuredFolder> folders;
    for (int i = 1; i < argc; ++i)
        folders.push_back(parseFolder(argv[i]));

    enter(folders.front());
    DrivenWindows windows;
    windows.signIn();
    for (const MeasuredFolder &folder : folders)
        benchmark::RegisterBenchmark(("Lookup/" + folder.records).c_str(), lookup,
                                     std::ref(windows), std::cref(folder))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (const MeasuredFolder &folder : folders) {
        benchmark::RegisterBenchmark(("StillSearch/" + folder.records).c_str(), stillSearch,
                                     std::cref(folder))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("PlainSearch/" + folder.records).c_str(), plainSearch,
                                     std::cref(folder))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The lookup from memory and the check of the file's state it makes are microseconds.
    const struct {
        const char *name;
        void (*run)(benchmark::State &, const MeasuredFolder &);
        benchmark::TimeUnit unit;
    } keptListBenchmarks[] = {
        {"KeptLookUp/", keptLookUp, benchmark::kMicrosecond},
        {"StateCheck/", stateCheck, benchmark::kMicrosecond},
        {"Stat/", plainStat, benchmark::kMicrosecond},
        {"FirstScanAfterChange/", firstScanAfterChange, benchmark::kMillisecond},
        {"KeepingScan/", keepingScan, benchmark::kMillisecond},
        {"IndexBuild/", indexBuild, benchmark::kMillisecond},
    };
    for (const MeasuredFolder &folder : folders)
        for (const auto &kept : keptListBenchmarks)
            benchmark::RegisterBenchmark((kept.name + folder.records).c_str(), kept.run,
                                         std::cref(folder))
                ->Unit(kept.unit)
                ->UseRealTime();
    for (const MeasuredFolder &folder : folders)
        benchmark::RegisterBenchmark(("KeptMemory/" + folder.records).c_str(), keptMemory,
                                     std::cref(folder))
            ->Iterations(10000)
            ->Repetitions(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // A fixed number of lines per run keeps the receipt near its length while it is measured.
    benchmark::RegisterBenchmark("ReceiptLine", receiptLine, std::ref(windows),
                                 std::cref(folders.front()))
        ->Arg(100)
        ->Arg(100000)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (auto *fill :
         {benchmark::RegisterBenchmark("HeaderFill", headerFill, std::cref(folders.front())),
          benchmark::RegisterBenchmark("HeaderRead", headerRead, std::cref(folders.front()))})
        fill->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
