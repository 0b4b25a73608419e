#include "check/picturecheck.h"

#include "check/listtext.h"
#include "check/texthash.h"

#include "datafiles/cp1250.h"
#include "datafiles/datafolder.h"
#include "datafiles/error.h"
#include "datafiles/filename.h"
#include "datafiles/picture.h"

#include <QFileInfo>
#include <QImage>

namespace {

bool smaller(const Pane &a, const Pane &b)
{
    return a.width * a.height < b.width * b.height;
}

} // namespace

// A picture both fixed and named by the list is reported under its fixed name.
PictureCheck::Picture &PictureCheck::pictureAt(const QString &path, const Pane &pane, qint64 line)
{
    const auto known = byPath_.constFind(path);
    if (known != byPath_.constEnd()) {
        Picture &picture = pictures_[*known];
        if (smaller(pane, picture.pane))
            picture.pane = pane;
        return picture;
    }
    byPath_.insert(path, pictures_.size());
    pictures_.push_back({path, line, 0, pane});
    return pictures_.back();
}

void PictureCheck::addFixed(const QString &path, const Pane &pane)
{
    pictureAt(path, pane, 0);
}

void PictureCheck::addNamed(std::string_view name, qint64 line)
{
    const std::uint64_t hash = textHash(name);
    const std::size_t slot =
        nameTable_.slotOf(hash, [&](std::size_t known) { return names_[known].text == name; });
    if (!nameTable_.isFree(slot)) {
        ++pictures_[names_[nameTable_.entryAt(slot)].picture].records;
        return;
    }
    Picture &picture =
        pictureAt(dataFolder::pictureFolder + cp1250ToUnicode(name), productPane, line);
    ++picture.records;
    names_.push_back({std::string(name), hash, std::size_t(&picture - pictures_.data())});
    if (nameTable_.holds(names_.size())) {
        nameTable_.fill(slot, hash, names_.size() - 1);
        return;
    }
    nameTable_.reset(names_.size() * 2);
    for (std::size_t known = 0; known < names_.size(); ++known)
        nameTable_.add(names_[known].hash, known);
}

void PictureCheck::addNamedIn(PictureCheck &later)
{
    for (const Picture &named : later.pictures_)
        pictureAt(named.path, named.pane, named.line).records += named.records;
    later = PictureCheck(later.folder_);
}

void PictureCheck::check(Findings &findings, const ProgressReport &progress) const
{
    LoadedFiles loaded;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        if (progress)
            progress(dataFolder::pictureFolder, qint64(i), qint64(pictures_.size()));
        checkOne(pictures_[i], loaded, findings);
    }
}

void PictureCheck::checkOne(const Picture &picture, LoadedFiles &loaded, Findings &findings) const
{
    const QString file = picture.line > 0 ? QString(dataFolder::productList) : picture.path;
    const QString records =
        picture.records > 1
            ? QStringLiteral(" (záznamů, které ho uvádějí: %1)").arg(picture.records)
            : QString();
    const QString fullPath = resolveFileName(folder_ + u'/' + picture.path);
    if (!loaded.contains(fullPath)) {
        try {
            loaded.insert(fullPath, {loadPicture(fullPath).size(), {}});
        } catch (const DataError &error) {
            loaded.insert(fullPath, {{}, QString::fromUtf8(error.what())});
        }
    }
    const Loaded &image = loaded[fullPath];
    if (!image.error.isEmpty()) {
        const QString failure = QFileInfo::exists(fullPath) ? QStringLiteral("nelze načíst")
                                                            : QStringLiteral("neexistuje");
        findings.error(file, picture.line,
                       QStringLiteral("obrázek „%1“ %2: %3%4")
                           .arg(excerpt(picture.path), failure, image.error, records));
        return;
    }
    if (image.size.width() > picture.pane.width || image.size.height() > picture.pane.height)
        findings.warning(
            file, picture.line,
            QStringLiteral("obrázek „%1“ má %2 × %3 pixelů, %4 jen %5 × %6: ukáže se jen jeho levý "
                           "horní roh%7")
                .arg(excerpt(picture.path), QString::number(image.size.width()),
                     QString::number(image.size.height()), QString::fromUtf8(picture.pane.name),
                     QString::number(picture.pane.width), QString::number(picture.pane.height),
                     records));
}
