// Runs the checkout for a while without its message loop: SCANS lookups of the given codes in turn,
// each followed by its repaint, then TICKS calls of every timer handler of both windows. Run it in
// a data folder. Prints the resident memory in kB after the first scan and after the last.
//
//   soak SCANS TICKS CODE[,CODE...]

#include "drivenwindows.h"

#include <QApplication>

#include <fstream>
#include <iostream>
#include <string>

namespace {

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string field;
    long kb = 0;
    while (status >> field)
        if (field == "VmRSS:" && status >> kb)
            break;
    return kb;
}

void tickEveryTimer(long ticks)
{
    for (long tick = 0; tick < ticks; ++tick) {
        Form1->Timer1Timer();
        Form1->Timer3Timer();
        Form1->Timer4Timer();
        Form2->Timer1Timer();
        Form2->Timer2Timer();
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: soak SCANS TICKS CODE[,CODE...]\n";
        return 2;
    }
    const long scans = std::stol(argv[1]);
    const long ticks = std::stol(argv[2]);
    const std::vector<std::string> codes = splitCodes(argv[3]);
    try {
        DrivenWindows windows;
        windows.signIn();
        long afterFirstScan = 0;
        for (long scan = 0; scan < scans; ++scan) {
            windows.scan(codes[std::size_t(scan) % codes.size()]);
            if (scan == 0)
                afterFirstScan = residentKb();
        }
        const long afterLastScan = residentKb();
        tickEveryTimer(ticks);
        std::cout << afterFirstScan << " " << afterLastScan << "\n";
    } catch (const std::exception &error) {
        std::cerr << "soak: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
