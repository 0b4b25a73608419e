#pragma once

#include <memory>

class TForm1;
class TForm2;

// The program as the entry sets it up, in a running QApplication: the look that the window
// layouts assume, the compiled-in resources, and the two windows with their globals, in this
// order: the checkout window Form1 is created hidden, the cashier window Form2 is created and
// shows itself, and Form1 is shown (the cashier window's start-up timer hides it again).
// The windows go with it, and their globals are cleared.
class ProgramWindows {
public:
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

private:
    std::unique_ptr<TForm1> checkoutWindow_;
    std::unique_ptr<TForm2> cashierWindow_;
};
