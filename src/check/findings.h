#pragma once

#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

// What the check of a data folder found, one place of one file at a time.

// An error would fail at the till (a lookup, a sign-in or a command ends in an error box, or a
// product can never be sold); a warning is something the till does that the shop's owner would
// not expect.
enum class Severity { Error, Warning };

struct Finding {
    Severity severity;
    QString file; // as the folder names it: "data.txt", "obrazky/muz.bmp"
    qint64 line;  // counted from 1; 0 when the finding is about the whole file
    QString text;
};

class Findings {
public:
    void error(const QString &file, qint64 line, const QString &text);
    void warning(const QString &file, qint64 line, const QString &text);

    const std::vector<Finding> &all() const { return findings_; }
    // By file name, then by line; findings of one place keep the order they were made in.
    void sortByPlace();
    qint64 errorCount() const;
    qint64 warningCount() const;

private:
    std::vector<Finding> findings_;
};

// What was checked, for the summary.
struct FolderReport {
    Findings findings;
    qint64 records = 0;
    qint64 pictures = 0;
};

// The folder itself cannot be read: there is nothing to check.
class FolderError : public std::runtime_error {
public:
    explicit FolderError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// How far a long step has come: `done` of `total` units of the named file.
using ProgressReport = std::function<void(const QString &file, qint64 done, qint64 total)>;

// 0 when nothing would fail at the till, 1 when something would.
int exitCode(const FolderReport &report);

// "data.txt:17: chyba: …", or "obrazky/muz.bmp: varování: …" for a whole file.
QString findingLine(const Finding &finding);

// The last line of the check's output.
QString summaryLine(const FolderReport &report);
