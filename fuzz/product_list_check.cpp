// The check of a product list over arbitrary bytes: a list read in small parts side by side must
// give what one reading of the whole list gives, and every finding stands inside the list.
#include "checks.h"
#include "support.h"

#include "check/findings.h"
#include "check/foldercheck.h"
#include "check/picturecheck.h"
#include "check/productlistcheck.h"

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct ListCheck {
    std::vector<Finding> findings;
    qint64 errors;
    qint64 warnings;
    qint64 records;
};

ListCheck checkInParts(const QString &folder, qint64 partSize)
{
    Findings findings;
    PictureCheck pictures(folder);
    const qint64 records =
        checkProductList(folder, RegionalSettings{u',', {}}, pictures, findings, {}, partSize);
    findings.finish();
    return {findings.all(), findings.errorCount(), findings.warningCount(), records};
}

std::string describe(const Finding &finding)
{
    return std::to_string(finding.line) + ": " + finding.text.toStdString();
}

} // namespace

// The input: a byte for the size of the parts (16 to 2056 bytes), then the list's bytes.
void checkProductListInParts(FuzzInput input)
{
    if (input.empty())
        return;
    const qint64 partSize = 16 + qint64(input[0]) * 8;
    const std::string_view list = bytesFrom(input, 1);
    writeWholeFile(scratchDirectory() + "/data.txt", list);
    const QString folder = QString::fromStdString(scratchDirectory());

    const ListCheck whole = checkInParts(folder, qint64(1) << 40);
    const ListCheck parted = checkInParts(folder, partSize);
    require(parted.findings.size() == whole.findings.size(),
            std::to_string(parted.findings.size()) + " findings in parts, " +
                std::to_string(whole.findings.size()) + " in one reading");
    const auto lines = qint64(std::count(list.begin(), list.end(), '\n')) + 1;
    for (std::size_t i = 0; i < whole.findings.size(); ++i) {
        const Finding &a = parted.findings[i];
        const Finding &b = whole.findings[i];
        require(a.severity == b.severity && a.line == b.line && a.text == b.text,
                "finding " + std::to_string(i) + " in parts: " + describe(a) +
                    ", in one reading: " + describe(b));
        require(b.line >= 0 && b.line <= lines, "a finding beyond the list: " + describe(b));
        require(std::none_of(b.text.begin(), b.text.end(),
                             [](QChar c) { return c.unicode() < 0x20 || c == u'\x7F'; }),
                "a control character in a finding: " + describe(b));
    }
    require(parted.errors == whole.errors && parted.warnings == whole.warnings &&
                parted.records == whole.records,
            "the counts differ between the parts and one reading");
}
