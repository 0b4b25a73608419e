#pragma once

// Puts the process in the settings every test runs in, whatever the caller's shell has: the
// offscreen platform on a screen of 1920 × 1080, the Czech regional settings and Prague's time
// zone. A test program calls it before anything reads them (first thing in main, or in a Qt
// Test's initMain), so that it runs the same by hand or in a debugger as under ctest.
void setTestEnvironment();
