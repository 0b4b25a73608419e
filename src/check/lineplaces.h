#pragma once

#include <QtGlobal>

#include <string_view>
#include <vector>

// Where the lines of a held text are, for readers that start inside it: at the start of each
// block of the text, how many LF bytes stand before it. The blocks are counted side by side.
struct LinePlaces {
    struct Place {
        qint64 offset;
        qint64 lineFeedsBefore;
    };

    std::vector<Place> places; // of the blocks
    qint64 textSize = 0;
    qint64 lines = 0; // the last one needs no line end
};

// `text` ends where the checkout's reader ends it, at its first Ctrl-Z (see HeldText).
LinePlaces linePlaces(std::string_view text, qint64 blockSize);
