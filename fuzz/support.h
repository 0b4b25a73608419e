#pragma once

#include "checks.h"

#include <string>
#include <string_view>

// The bytes of the input from `offset` on, as text (empty past the end).
std::string_view bytesFrom(FuzzInput input, std::size_t offset);

// Replaces the whole content of the file at `path`, creating it when missing; the file is dated
// an hour back.
void writeWholeFile(const std::string &path, std::string_view bytes);

// A directory of its own under the system's temporary directory, made on first use and kept for
// the life of the process (a fuzz run creates it once, not once per input).
const std::string &scratchDirectory();
