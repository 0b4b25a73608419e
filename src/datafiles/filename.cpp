#include "datafiles/filename.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

namespace {

// The one entry of `folder` whose name equals `name` but for letter case; empty when there is
// none or more than one.
QString onlyEntryOfOtherCase(const QString &folder, const QString &name)
{
    QString found;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString entry = entries.fileName();
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found.isEmpty())
            return {};
        found = entry;
    }
    return found;
}

// An empty step (a leading or a doubled "/"), "." and ".." stand as written.
bool isName(const QString &step)
{
    return !step.isEmpty() && step != u"." && step != u"..";
}

} // namespace

QString resolveFileName(const QString &path)
{
    if (isResourcePath(path))
        return path;
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    if (QFileInfo::exists(slashed))
        return slashed;
    const QStringList steps = slashed.split(u'/');
    QString resolved; // the steps so far, as they are on disk
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString &step = steps[i];
        const QString prefix = i == 0 ? QString() : resolved + u'/';
        if (!isName(step) || QFileInfo::exists(prefix + step)) {
            resolved = prefix + step;
            continue;
        }
        const QString folder =
            i == 0 ? QStringLiteral(".") : (resolved.isEmpty() ? QStringLiteral("/") : resolved);
        const QString other = onlyEntryOfOtherCase(folder, step);
        if (other.isEmpty())
            return slashed;
        resolved = prefix + other;
    }
    return resolved;
}
