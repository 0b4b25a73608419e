// Every input the fuzz targets once failed on, replayed through the same checks in the normal
// build (and under the sanitizers in the sanitized run).
#include "fuzz_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Found by argument-dependent lookup, so beside the table's type rather than in the namespace
// below.
void PrintTo(const FuzzTarget &target, std::ostream *out)
{
    *out << target.name;
}

namespace {

std::vector<std::uint8_t> fileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegressions : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegressions, SavedInputsPass)
{
    const std::filesystem::path folder =
        std::filesystem::path(FUZZ_REGRESSIONS_DIR) / GetParam().name;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no saved input for " << GetParam().name;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == "README.md")
            continue;
        SCOPED_TRACE(entry.path().string());
        const std::vector<std::uint8_t> bytes = fileBytes(entry.path());
        try {
            GetParam().check(FuzzInput(bytes));
        } catch (const FuzzFailure &failure) {
            ADD_FAILURE() << failure.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, FuzzRegressions, testing::ValuesIn(fuzzTargets),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
