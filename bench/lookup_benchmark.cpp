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

#include "datafiles/productlist.h"
#include "datafiles/stillfile.h"
#include "datafiles/textfile.h"
#include "drivenwindows.h"
#include "platform/receipt.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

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
