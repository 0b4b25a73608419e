#pragma once

#include "platform/fonts.h"
#include "platform/labels.h"

#include <QWidget>

// A window with a title bar, a system menu and a close box, which cannot be maximized; the
// windows add what else their frame has.
inline constexpr Qt::WindowFlags fixedWindowFrame = Qt::Window | Qt::CustomizeWindowHint |
                                                    Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                    Qt::WindowCloseButtonHint;

// Builds a window from its description (the class that uic generates from a .ui file, which the
// build runs through qt_wrap_ui), in the free font that stands in for the design font, at the
// design's pixel sizes, with its labels showing their texts as written and fitted to them.
template <class Description>
void buildWindow(QWidget *window, Description &description)
{
    substituteDesignFonts(); // before any control looks its font up
    description.setupUi(window);
    useDesignPixelSizes(window);
    showLabelTextsAsWritten(window);
    fitLabelsToText(window);
}
