#pragma once

#include <QFileSystemWatcher>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

// A pane that shows a picture at its own size from the pane's top-left corner, clipped to the
// pane, neither scaled nor centred.
class PicturePane : public QWidget {
    Q_OBJECT
public:
    explicit PicturePane(QWidget *parent = nullptr);

    // Loads a picture file, its kind chosen by the extension, the file found by resolveFileName
    // (letter case aside, a backslash a folder separator). On success the new picture
    // replaces the old one; on failure (DataError) the pane keeps what it shows. Loading again
    // the file that was loaded last, unchanged since, neither decodes nor repaints.
    void loadFromFile(const QString &name);

    const QImage &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What tells a file apart from its earlier self: any write or replacement changes one of these.
    struct FileStamp {
        quint64 device, inode;
        qint64 size;
        qint64 modifiedSeconds, modifiedNanoseconds;
        qint64 changedSeconds, changedNanoseconds;
        bool operator==(const FileStamp &) const = default;
    };
    static std::optional<FileStamp> stampOf(const QString &path);
    void watch(const QString &path);

    QImage picture_;
    QString loadedPath_;
    std::optional<FileStamp> loadedStamp_;
    QFileSystemWatcher watcher_; // wakes the timers when the shown picture changes on disk
};
