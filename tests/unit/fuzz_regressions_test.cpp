// The fuzz targets' seeds and every input they once failed on, replayed through the same checks in
// the normal build (and under the sanitizers in the sanitized run).
#include "fuzz_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The files of a target's seeds (the pictures of tests/fixtures/<target>/ and corpus-seeds/<target>/)
// and of its saved findings (regressions/<target>/), the same inputs that fuzz/run starts from, in
// that order, each folder sorted by name.
std::vector<std::filesystem::path> inputsOf(const FuzzTarget &target)
{
    std::vector<std::filesystem::path> inputs;
    for (const char *root : {FUZZ_PICTURE_SEEDS_DIR, FUZZ_SEEDS_DIR, FUZZ_REGRESSIONS_DIR}) {
        const std::filesystem::path folder = std::filesystem::path(root) / target.name;
        if (!std::filesystem::is_directory(folder))
            continue;
        std::vector<std::filesystem::path> files;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() != ".md")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    return inputs;
}

// A target with neither seeds nor findings has nothing to replay and is not made a test.
std::vector<FuzzTarget> targetsWithInputs()
{
    std::vector<FuzzTarget> targets;
    for (const FuzzTarget &target : fuzzTargets)
        if (!inputsOf(target).empty())
            targets.push_back(target);
    return targets;
}

class FuzzRegressions : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegressions, SavedInputsPass)
{
    for (const std::filesystem::path &input : inputsOf(GetParam())) {
        SCOPED_TRACE(input.string());
        const std::vector<std::uint8_t> bytes = fileBytes(input);
        try {
            GetParam().check(FuzzInput(bytes));
        } catch (const FuzzFailure &failure) {
            ADD_FAILURE() << failure.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, FuzzRegressions, testing::ValuesIn(targetsWithInputs()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
