#pragma once

class QWidget;

// The windows are designed in "MS Sans Serif", which Linux does not have. Liberation Sans comes
// closest to its widths ("Číslo kódu:" is 55 pixels against 53 at 11 pixels). Call before the
// first window is built, so that no font is looked up under the old name.
void substituteDesignFonts();

// A window description gives its font sizes in points, as the design tool writes them. The
// windows were drawn at whole pixel heights at 96 dots per inch (8 points are 11 pixels, 12 are
// 16), matching their pixel geometry, so every font set in the window becomes that pixel size.
void useDesignPixelSizes(QWidget *window);
