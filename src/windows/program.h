#pragma once

#include <memory>

class DataFolderReentry;
class TForm1;
class TForm2;

// What the program sets for the whole process, in a running QApplication before any window is
// made: the classic look, in which group box captions sit on the frame line as the window layouts
// assume. The entry calls it, and so do the tests and measuring tools that make the windows.
void setUpApplication();

// The program's two windows as the entry makes them: the checkout window Form1 is made hidden,
// the cashier window Form2 is made and shows itself, and Form1 is shown (the cashier window's
// start-up timer hides it again). The windows go with it. The working directory when they are made
// is the data folder: while they live, a share that went away and came back at the same path is
// entered again at the next use of a file (DataFolderReentry).
class ProgramWindows {
public:
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    // Raises and activates the window the cashier works in: the cashier window while it is up
    // (signed out), else the checkout window; an open message box stays on top of it.
    void bringToFront() const;

private:
    std::unique_ptr<DataFolderReentry> reentry_;
    // In the order of making; they go in the reverse order, the cashier window first, as it
    // reaches into the checkout window.
    std::unique_ptr<TForm1> checkoutWindow_;
    std::unique_ptr<TForm2> cashierWindow_;
};
