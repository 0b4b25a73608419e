#include "check/picturecheck.h"

#include "check/listtext.h"
#include "check/texthash.h"

#include "datafiles/cp1250.h"
#include "datafiles/datafolder.h"
#include "datafiles/error.h"
#include "datafiles/filename.h"
#include "datafiles/picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace {

// Compares areas: 100 × 50 is smaller than 80 × 80, though wider.
bool smaller(const Pane &a, const Pane &b)
{
    return a.width * a.height < b.width * b.height;
}

struct UnreadableFolder {
    QString name; // below the data folder, as "obrazky"
    QString reason;
};

// The first folder on the way from the data folder to the file at `path` that cannot be read
// (searched and listed, as a picture name in another letter case needs), with the system's
// reason; nothing when each of them can be read or one is missing.
std::optional<UnreadableFolder> unreadableFolderOn(const QString &folder, const QString &path)
{
    if (!path.startsWith(folder + u'/'))
        return std::nullopt;
    const QStringList steps = path.mid(folder.size() + 1).split(u'/');
    QString name;
    for (qsizetype step = 0; step + 1 < steps.size(); ++step) {
        name += (step > 0 ? QStringLiteral("/") : QString()) + steps[step];
        const QByteArray local = QFile::encodeName(folder + u'/' + name);
        if (::faccessat(AT_FDCWD, local.constData(), R_OK | X_OK, AT_EACCESS) == 0)
            continue;
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        return UnreadableFolder{name, QString::fromUtf8(systemError(errno).what())};
    }
    return std::nullopt;
}

// The loader's own text is the till's, in English: a Czech sentence says first what it means.
QString undecodable(const QString &loaderError)
{
    return QStringLiteral("nelze načíst, pokladna by ho neukázala. Hlášení pokladny: %1")
        .arg(loaderError);
}

} // namespace

// Where the checkout looks for the picture, in the words of the owner, who wrote the name on
// Windows: a name in the list that goes into a folder of its own ("OBRAZKY\Rohlik.JPG") is
// looked for inside obrazky/ all the same.
QString PictureCheck::missing(const Picture &picture)
{
    QString name = picture.path.mid(dataFolder::pictureFolder.size());
    name.replace(u'\\', u'/');
    const QString rules =
        picture.line > 0
            ? QStringLiteral("jméno ze seznamu zboží se hledá uvnitř obrazky/, „\\“ v něm odděluje "
                             "složky a na velikosti písmen nezáleží, jako ve Windows")
            : QStringLiteral("na velikosti písmen nezáleží");
    return QStringLiteral("neexistuje: ve složce obrazky/ není soubor „%1“ (%2)")
        .arg(excerpt(name), rules);
}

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
    const std::size_t slot = nameTable_.slotOf(hash, [&](std::size_t known) {
        return names_[known].hash == hash && names_[known].text == name;
    });
    if (!nameTable_.isFree(slot)) {
        ++pictures_[names_[nameTable_.entryAt(slot)].picture].records;
        return;
    }
    Picture &picture =
        pictureAt(dataFolder::pictureFolder + cp1250ToUnicode(name), productPane, line);
    ++picture.records;
    names_.push_back({std::string(name), hash, std::size_t(&picture - pictures_.data())});
    if (nameTable_.holds(names_.size())) {
        nameTable_.fill(slot, names_.size() - 1);
        return;
    }
    nameTable_.reset(names_.size() * 2);
    for (std::size_t known = 0; known < names_.size(); ++known)
        nameTable_.add(names_[known].hash, known);
}

// Counts for the same path add up: 3 records here and 2 in `later` give 5. The line already here
// stays, so parts must be merged in list order to report the first one. `later` is left empty,
// with its folder.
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
        const bool exists = QFileInfo::exists(fullPath);
        if (const auto folder = exists ? std::nullopt : unreadableFolderOn(folder_, fullPath)) {
            findings.error(file, picture.line,
                           QStringLiteral("obrázek „%1“ nelze načíst: složku „%2“ nelze číst: %3%4")
                               .arg(excerpt(picture.path), folder->name, folder->reason, records),
                           QStringLiteral("složku obrázků nelze číst"));
            return;
        }
        const QString failure = exists ? undecodable(image.error) : missing(picture);
        findings.error(
            file, picture.line,
            QStringLiteral("obrázek „%1“ %2%3").arg(excerpt(picture.path), failure, records));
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
