#pragma once

#include <QString>

#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>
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
    QString kind; // see Findings; may be empty
};

// The findings of a check, bounded: `kind` says in a few words what is wrong ("cena není číslo"),
// and of one kind in one file only the first `shownPerKind` are kept. The others are counted,
// and finish() adds one finding in their stead that says how many there are and stands at the
// first of them. A finding without a kind is always kept.
class Findings {
public:
    static constexpr qint64 shownPerKind = 20;

    void error(const QString &file, qint64 line, const QString &text, const QString &kind = {});
    void warning(const QString &file, qint64 line, const QString &text, const QString &kind = {});

    // What is kept, and after finish() the counts of the rest, ordered by file name, then by
    // line; findings of one place keep the order they were made in.
    const std::vector<Finding> &all() const { return findings_; }
    // Whether a finding of this kind would be kept; when not, its text need not be made.
    bool keeps(const QString &file, const QString &kind) const;
    void finish();
    // Adds what `later` found, which comes after everything found here, as if it had been found
    // here; `later` is left empty. Parts of a file checked side by side are joined so.
    void takeFrom(Findings &later);
    // Every finding made, the ones not kept included.
    qint64 errorCount() const { return errors_; }
    qint64 warningCount() const { return warnings_; }

private:
    struct NotKept {
        Severity severity;
        qint64 count = 0;
        qint64 firstLine = 0;
    };

    // A kind of finding in a file. The maps are searched by a view of the two texts: a copy of
    // a text shared by the threads of a check would make them wait on its reference count.
    struct KindPlace {
        QString file;
        QString kind;
    };
    struct KindPlaceView {
        const QString &file;
        const QString &kind;
    };
    struct KindOrder {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A &a, const B &b) const
        {
            return std::tie(a.file, a.kind) < std::tie(b.file, b.kind);
        }
    };
    template <typename Value>
    using ByKind = std::map<KindPlace, Value, KindOrder>;
    template <typename Value>
    static Value &atKind(ByKind<Value> &map, const KindPlaceView &place)
    {
        auto known = map.find(place);
        if (known == map.end())
            known = map.emplace(KindPlace{place.file, place.kind}, Value{}).first;
        return known->second;
    }

    void add(Severity severity, const QString &file, qint64 line, const QString &text,
             const QString &kind);

    std::vector<Finding> findings_;
    ByKind<qint64> keptOfKind_;
    ByKind<NotKept> notKept_;
    qint64 errors_ = 0;
    qint64 warnings_ = 0;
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
