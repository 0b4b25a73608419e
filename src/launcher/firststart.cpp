/*
 * Asks in one modal box how to begin with a data folder that has no product list, and turns the
 * clicked button into the value that launch() switches on.
 */
#include "launcher/firststart.h"

#include <QMessageBox>
#include <QPushButton>

FirstStart askFirstStart(const QString &folder, const QString &settingsWarning)
{
    QString text =
        QStringLiteral("Ve složce dat obchodu %1 zatím není seznam zboží data.txt.\n\n"
                       "Pro začátek lze do ní zkopírovat ukázková data malého obchodu (seznam "
                       "zboží, hlavičku účtenky a obrázky) a spustit s nimi pokladnu; pak je "
                       "nahraďte vlastními. Nebo otevřete složku a uložte do ní data obchodu.")
            .arg(folder);
    if (!settingsWarning.isEmpty())
        text += QStringLiteral("\n\n") + settingsWarning;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Pokladna"), text);
    // The text carries a folder path taken from the environment; under Qt's automatic format,
    // markup-like characters in it could turn the whole message into rich text.
    box.setTextFormat(Qt::PlainText);
    QPushButton *sample =
        box.addButton(QStringLiteral("Použít ukázková data"), QMessageBox::AcceptRole);
    QPushButton *open = box.addButton(QStringLiteral("Otevřít složku"), QMessageBox::ActionRole);
    QPushButton *close = box.addButton(QStringLiteral("Zavřít"), QMessageBox::RejectRole);
    box.setDefaultButton(sample);
    // Escape and the window's close button then count as a click on this button, so both end in
    // FirstStart::Close.
    box.setEscapeButton(close);
    box.exec();
    if (box.clickedButton() == sample)
        return FirstStart::UseSample;
    if (box.clickedButton() == open)
        return FirstStart::OpenFolder;
    return FirstStart::Close;
}
