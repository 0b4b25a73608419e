#include "check/findings.h"

#include <algorithm>
#include <tuple>

void Findings::error(const QString &file, qint64 line, const QString &text)
{
    findings_.push_back({Severity::Error, file, line, text});
}

void Findings::warning(const QString &file, qint64 line, const QString &text)
{
    findings_.push_back({Severity::Warning, file, line, text});
}

void Findings::sortByPlace()
{
    std::stable_sort(findings_.begin(), findings_.end(), [](const Finding &a, const Finding &b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
}

qint64 Findings::errorCount() const
{
    return std::count_if(findings_.begin(), findings_.end(), [](const Finding &finding) {
        return finding.severity == Severity::Error;
    });
}

qint64 Findings::warningCount() const
{
    return qint64(findings_.size()) - errorCount();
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
