#pragma once

// The program's two windows, set up as the program sets them up (setUpApplication, then
// ProgramWindows), for the measuring drivers that call the handlers themselves instead of the
// message loop.

#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/program.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class DrivenWindows {
public:
    DrivenWindows()
    {
        setUpApplication();
        windows_ = std::make_unique<ProgramWindows>();
        QCoreApplication::processEvents();
    }

    void signIn()
    {
        Form2->Button1Click();
        QCoreApplication::processEvents();
    }

    // One scan of `code` from the lookup to the repaint that shows its result.
    void scan(const std::string &code)
    {
        Form1->Edit1->setText(QString::fromStdString(code));
        Form1->Timer2Timer();
        QCoreApplication::processEvents();
    }

private:
    std::unique_ptr<ProgramWindows> windows_;
};

// The codes of "CODE,CODE,...", scanned in turn.
inline std::vector<std::string> splitCodes(const std::string &list)
{
    std::vector<std::string> codes;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        codes.push_back(list.substr(from, comma - from));
        from = comma + 1;
    }
    return codes;
}
