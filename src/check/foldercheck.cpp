/*
 * Checks one data folder in a fixed order into one report: the product list, then the receipt
 * header template, then the pictures. The picture check already holds the four fixed pictures when
 * it is handed to the list's check, and runs after it. A folder that cannot be read ends
 * everything with an exception, while a template that cannot be read becomes a finding and the
 * check goes on. The decimal separator comes from the caller, who can take it from the process's
 * environment.
 */
#include "check/foldercheck.h"

#include "check/heldtext.h"
#include "check/picturecheck.h"
#include "check/productlistcheck.h"
#include "datafiles/amount.h"
#include "datafiles/datafolder.h"
#include "datafiles/error.h"
#include "datafiles/regionalsettings.h"
#include "datafiles/stillfile.h"
#include "datafiles/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString headerTemplateFile = dataFolder::headerTemplate;

// A receipt's header is the shop's name, its address, its identification numbers and the cashier
// line: a handful of lines. The receipt box shows about twenty lines of its 8-point type (297
// pixels high), so a header of more than 40 fills it twice over before the first item; a template
// that long is most likely another file saved under its name, and every sign-in and every
// purchase copies it whole.
constexpr qint64 longestHeader = 40;

void checkReadableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // The order picks the message: a path that does not exist is no folder either, so existence is
    // asked first.
    if (!info.exists())
        throw FolderError(QStringLiteral("složka „%1“ neexistuje").arg(folder));
    if (!info.isDir())
        throw FolderError(QStringLiteral("„%1“ není složka").arg(folder));
    // Opening a file inside a folder needs the execute permission, listing the folder needs the
    // read permission, so both are asked for.
    if (!info.isReadable() || !info.isExecutable() || !QDir(folder).isReadable())
        throw FolderError(QStringLiteral("složku „%1“ nelze číst").arg(folder));
}

bool hasMarkerLine(HeldLines headerTemplate)
{
    // Asking for one line gives all the lines cut so far, about a window's worth, so they are
    // searched together. An empty answer means that the text has ended; an empty template
    // therefore has no marker line.
    for (auto lines = headerTemplate.peekLines(1); !lines.empty();
         lines = headerTemplate.peekLines(1)) {
        if (std::any_of(lines.begin(), lines.end(), dataFolder::isHeaderMarkerLine))
            return true;
        // Without this the next peek would give the same lines again and the loop would not end.
        headerTemplate.takeLines(lines.size());
    }
    return false;
}

void checkHeaderTemplate(const QString &folder, Findings &findings)
{
    const QString path = folder + u'/' + headerTemplateFile;
    const std::string localPath = QFile::encodeName(path).toStdString();
    try {
        HeldText headerTemplate = readHeldText(
            localPath, fileBeingSavedText(QStringLiteral("Šablona účtenky"), headerTemplateFile));
        const qint64 lines = headerTemplate.reportStored(headerTemplateFile, findings).lines;
        if (!hasMarkerLine(HeldLines(headerTemplate.text())))
            findings.warning(
                headerTemplateFile, 0,
                QStringLiteral(
                    "žádný řádek nezačíná znakem § (bajt 0xA7): účtenka nebude mít řádek "
                    "s pokladnou a pokladníkem"));
        // A template of 40 lines passes, one of 41 gets the warning.
        if (lines > longestHeader)
            findings.warning(headerTemplateFile, 0,
                             QStringLiteral("šablona účtenky má %1 řádků: pokladna je všechny "
                                            "vypíše na začátek každé účtenky; zkraťte ji na "
                                            "název, adresu a údaje obchodu (nejvýš %2 řádků)")
                                 .arg(lines)
                                 .arg(longestHeader));
    } catch (const FileBeingSaved &error) {
        // FileBeingSaved is a DataError too, so it has to be caught first; its text is already the
        // whole message.
        findings.error(headerTemplateFile, 0, QString::fromUtf8(error.what()));
    } catch (const DataError &error) {
        // Existence is asked only after the failure, to tell a missing template from one that is
        // there but cannot be read.
        findings.error(
            headerTemplateFile, 0,
            QFileInfo::exists(path)
                ? QStringLiteral("šablonu účtenky nelze přečíst: %1").arg(error.what())
                : QStringLiteral("šablona účtenky chybí: přihlášení i nový nákup skončí chybou"));
    }
}

// As the README's "The Czech regional settings" says it.
const QString czechFormatsAdvice = QStringLiteral(
    "České formáty: GNOME: Settings → Region & Language → Formats → Czechia; KDE: System "
    "Settings → Region & Language → Čeština; pro celý počítač: sudo localectl set-locale "
    "LANG=cs_CZ.UTF-8; pak se odhlaste a znovu přihlaste.");

void addFixedPictures(PictureCheck &pictures)
{
    pictures.addFixed(dataFolder::manPicture, cashierPane);
    pictures.addFixed(dataFolder::womanPicture, cashierPane);
    pictures.addFixed(dataFolder::newPurchasePicture, productPane);
    pictures.addFixed(dataFolder::settlementPicture, productPane);
}

} // namespace

RegionalSettings environmentSettings()
{
    const ChosenSettings chosen = chosenSettings(SettingsKind::numbers);
    if (chosen.variable.isEmpty())
        return {localeDecimalSeparator(),
                QStringLiteral("žádná z proměnných LC_ALL, LC_NUMERIC, LANG není nastavena"),
                czechFormatsAdvice};
    // Both texts go in with one call, so that a %1 inside the variable's value would stay as it
    // is.
    const QString origin = QStringLiteral("%1=%2").arg(chosen.variable, chosen.name);
    if (chosen.czech())
        return {localeDecimalSeparator(), origin};
    return {localeDecimalSeparator(),
            origin + (chosen.known() ? QStringLiteral(", která nejsou česká")
                                     : QStringLiteral(", která neexistují")),
            czechFormatsAdvice};
}

FolderReport checkDataFolder(const QString &folder, QChar decimalSeparator,
                             const ProgressReport &progress)
{
    return checkDataFolder(folder, RegionalSettings{decimalSeparator, {}}, progress);
}

FolderReport checkDataFolder(const QString &given, const RegionalSettings &settings,
                             const ProgressReport &progress)
{
    // Paths of findings read "/data/obrazky/…" however the folder was written.
    const QString folder = QDir::cleanPath(given);
    checkReadableFolder(folder);
    FolderReport report;
    PictureCheck pictures(folder);
    addFixedPictures(pictures);
    report.records = checkProductList(folder, settings, pictures, report.findings, progress);
    checkHeaderTemplate(folder, report.findings);
    pictures.check(report.findings, progress);
    report.pictures = pictures.count();
    // Comes last: it turns the findings counted beyond the first 20 of a kind into one finding and
    // puts all of them in order.
    report.findings.finish();
    return report;
}
