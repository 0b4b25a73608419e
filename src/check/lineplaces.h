#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

// Where the lines of a text file are, for readers that start inside it: at the start of each
// block of the file, how many LF bytes stand before it. The blocks are counted side by side. The
// text ends at the first Ctrl-Z, as the checkout reads it.
struct LinePlaces {
    struct Place {
        qint64 offset;
        qint64 lineFeedsBefore;
    };

    std::vector<Place> places; // of the blocks that start inside the text
    qint64 textSize = 0;
    qint64 lines = 0; // the last one needs no line end
};

// Throws DataError when the file cannot be read.
LinePlaces linePlaces(const std::string &path, qint64 blockSize);
