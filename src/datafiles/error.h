#pragma once

#include <stdexcept>
#include <string>

// A failure of a data-folder operation (opening a file, converting an amount, loading a picture).
// The text is UTF-8 and is what the cashier reads in the error box.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
