#pragma once

#include "check/findings.h"
#include "check/hashslots.h"

#include <QHash>
#include <QSize>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// A picture pane of the windows: a picture larger than it shows only its top-left part.
struct Pane {
    const char *name;
    int width;
    int height;
};

// The sizes the window descriptions give the panes (Image1 of src/windows/Unit1.ui and of
// src/windows/Unit2.ui).
inline constexpr Pane productPane{"okénko zboží", 177, 321};
inline constexpr Pane cashierPane{"okénko pokladní", 89, 121};

// The pictures of a data folder, gathered from wherever they are named and then each loaded once
// through the checkout's own loader, however many products name it.
class PictureCheck {
public:
    explicit PictureCheck(const QString &folder) : folder_(folder) {}

    // One of the pictures the windows load by their fixed name ("obrazky/muz.bmp").
    void addFixed(const QString &path, const Pane &pane);
    // The picture a product list record names on line `line` of data.txt.
    void addNamed(std::string_view name, qint64 line);

    // Adds the pictures that `later`, a check of the pictures named further down the list,
    // was given, as if they had been named here; `later` is left empty.
    void addNamedIn(PictureCheck &later);

    void check(Findings &findings, const ProgressReport &progress) const;
    qint64 count() const { return qint64(pictures_.size()); }

private:
    struct Picture {
        QString path;   // as the checkout forms it: "obrazky/" and the name
        qint64 line;    // the first line of data.txt that names it; 0 for a fixed one
        qint64 records; // how many records name it
        Pane pane;      // the smallest pane it shows in
    };

    // What loading a file gave: the picture's size, or the loader's error. Names that differ
    // only in letter case may find the same file, which is decoded once.
    struct Loaded {
        QSize size;
        QString error;
    };
    using LoadedFiles = QHash<QString, Loaded>;

    // What a finding says of a picture whose file is not there.
    static QString missing(const Picture &picture);

    Picture &pictureAt(const QString &path, const Pane &pane, qint64 line);
    void checkOne(const Picture &picture, LoadedFiles &loaded, Findings &findings) const;

    QString folder_;
    std::vector<Picture> pictures_;
    QHash<QString, std::size_t> byPath_;
    // The names the list gives, each once, and the picture each names; looked up by a view of
    // the list's line, without making a string of it.
    struct Name {
        std::string text;
        std::uint64_t hash;
        std::size_t picture;
    };
    std::vector<Name> names_;
    HashSlots nameTable_;
};
