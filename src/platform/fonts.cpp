/*
 * Substitutes the design font and turns a window's point sizes into pixel sizes for 96 dots per
 * inch.
 */
#include "platform/fonts.h"

#include <QFont>
#include <QWidget>

#include <cmath>

namespace {
constexpr double designDotsPerInch = 96;
constexpr double pointsPerInch = 72;

void usePixelSize(QWidget *widget)
{
    QFont font = widget->font();
    if (font.pointSizeF() <= 0)
        return; // already in pixels
    // 8 points give 10.67, which rounds to 11; truncating would give 10.
    font.setPixelSize(int(std::lround(font.pointSizeF() * designDotsPerInch / pointsPerInch)));
    widget->setFont(font);
}
} // namespace

void substituteDesignFonts()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

void useDesignPixelSizes(QWidget *window)
{
    usePixelSize(window);
    // The other children inherit their size; setting it on them would detach it from their
    // parent's.
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->testAttribute(Qt::WA_SetFont))
            usePixelSize(child);
}
