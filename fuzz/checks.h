#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// The properties each fuzz target checks, one function per target. A violated property throws
// FuzzFailure: under libFuzzer the uncaught exception aborts and the input is kept as a crash; the
// regression test replays saved inputs through the same functions and reports the exception.
// Failures the code is meant to report (DataError) are caught inside and are no finding.

using FuzzInput = std::span<const std::uint8_t>;

class FuzzFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

void checkTextFile(FuzzInput input);
void checkAmount(FuzzInput input);
void checkReceiptHeader(FuzzInput input);
void checkProductListInParts(FuzzInput input);
void checkBmp(FuzzInput input);
void checkJpeg(FuzzInput input);
void checkIco(FuzzInput input);
void checkWmf(FuzzInput input);
void checkEmf(FuzzInput input);

// Throws FuzzFailure with `what` when `holds` is false.
void require(bool holds, const std::string &what);
