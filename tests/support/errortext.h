#pragma once

#include "datafiles/error.h"

#include <string>

// The text of the DataError that the call throws, or "(no error)".
template <typename Call>
std::string dataErrorOf(Call call)
{
    try {
        call();
    } catch (const DataError &error) {
        return error.what();
    }
    return "(no error)";
}
