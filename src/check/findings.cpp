/*
 * Collects findings while limiting how many of one kind in one file are kept, and turns the result
 * into text and an exit code. Findings come in through error() and warning(), or from another
 * collection through takeFrom(); finish() then adds the counts of those not kept and sorts. The
 * totals are counted apart from the kept findings, so the exit code and the summary line take in
 * the dropped ones as well.
 */
#include "check/findings.h"

#include "check/listtext.h"

#include <algorithm>
#include <tuple>

void Findings::error(const QString &file, qint64 line, const QString &text, const QString &kind)
{
    add(Severity::Error, file, line, text, kind);
}

void Findings::warning(const QString &file, qint64 line, const QString &text, const QString &kind)
{
    add(Severity::Warning, file, line, text, kind);
}

void Findings::add(Severity severity, const QString &file, qint64 line, const QString &text,
                   const QString &kind)
{
    ++(severity == Severity::Error ? errors_ : warnings_);
    // keptOfKind_ goes on counting past the limit. Of 23 findings of a kind, 20 are kept; the 21st
    // sets the severity and first line of the rest, whose count ends at 3.
    if (!kind.isEmpty() && ++atKind(keptOfKind_, {file, kind}) > shownPerKind) {
        NotKept &rest = atKind(notKept_, {file, kind});
        if (rest.count++ == 0)
            rest = {severity, 1, line};
        return;
    }
    // A name from the list or a decoder's message may carry a tab or worse.
    findings_.push_back({severity, file, line, withVisibleControls(text), kind});
}

// Has to come before finish(), which clears the notKept_ counts that are joined here.
void Findings::takeFrom(Findings &later)
{
    qint64 keptErrors = 0;
    qint64 keptWarnings = 0;
    for (const Finding &finding : later.findings_) {
        add(finding.severity, finding.file, finding.line, finding.text, finding.kind);
        ++(finding.severity == Severity::Error ? keptErrors : keptWarnings);
    }
    // add() has already counted the findings handed over, so only the remainder is due: of 25
    // errors of one kind in `later`, 20 went through add() and 5 are added here.
    errors_ += later.errors_ - keptErrors;
    warnings_ += later.warnings_ - keptWarnings;
    // What `later` did not keep of a kind comes after what it kept, so it is not kept here either.
    for (const auto &[place, rest] : later.notKept_) {
        atKind(keptOfKind_, {place.file, place.kind}) += rest.count;
        NotKept &mine = atKind(notKept_, {place.file, place.kind});
        // Happens when nothing of this kind was dropped here, even after the kept ones of `later`
        // were added. The count starts at 0 because the next line adds the whole of `rest.count`.
        if (mine.count == 0)
            mine = {rest.severity, 0, rest.firstLine};
        mine.count += rest.count;
    }
    later = Findings();
}

bool Findings::keeps(const QString &file, const QString &kind) const
{
    // No entry means that none was made yet, or that the kind is empty, which add() does not
    // count. The search makes no entry itself.
    const auto kept = keptOfKind_.find(KindPlaceView{file, kind});
    return kept == keptOfKind_.end() || kept->second < shownPerKind;
}

// One list of a million bad prices would otherwise bury every other finding.
void Findings::finish()
{
    // These go straight into findings_ and not through add(), which would count them as further
    // errors or warnings.
    for (const auto &[place, rest] : notKept_)
        findings_.push_back(
            {rest.severity, place.file, rest.firstLine,
             QStringLiteral("a dalších %1 takových („%2“) od tohoto řádku dál, zde se už "
                            "nevypisují")
                 .arg(rest.count)
                 .arg(place.kind)});
    notKept_.clear();
    std::stable_sort(findings_.begin(), findings_.end(), [](const Finding &a, const Finding &b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
}

int exitCode(const FolderReport &report)
{
    return report.findings.errorCount() > 0 ? 1 : 0;
}

QString findingLine(const Finding &finding)
{
    const QString place = finding.line > 0
                              ? QStringLiteral("%1:%2").arg(finding.file).arg(finding.line)
                              : finding.file;
    const QString severity =
        finding.severity == Severity::Error ? QStringLiteral("chyba") : QStringLiteral("varování");
    // The three texts are put in by one call, so a "%1" inside a finding's text stays as it is and
    // is not taken for a place to fill.
    return QStringLiteral("%1: %2: %3").arg(place, severity, finding.text);
}

// Counts stand after a colon ("chyb: 2"), which Czech reads the same for every number.
QString summaryLine(const FolderReport &report)
{
    const qint64 errors = report.findings.errorCount();
    const QString verdict = errors > 0 ? QStringLiteral("pokladna by s těmito daty selhala")
                                       : QStringLiteral("u pokladny nic neselže");
    return QStringLiteral("Záznamů: %1, obrázků: %2; chyb: %3, varování: %4 – %5.")
        .arg(report.records)
        .arg(report.pictures)
        .arg(errors)
        .arg(report.findings.warningCount())
        .arg(verdict);
}
