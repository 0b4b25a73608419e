#pragma once

#include <QFileSystemWatcher>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// A pane that shows a picture at its own size from the pane's top-left corner, clipped to the
// pane, neither scaled nor centred.
class PicturePane : public QWidget {
    Q_OBJECT
public:
    explicit PicturePane(QWidget *parent = nullptr);
    ~PicturePane() override;

    // Loads a picture file, its kind chosen by the extension, the file found by resolveFileName
    // (letter case aside, a backslash a folder separator). On success the new picture
    // replaces the old one; on failure (DataError) the pane keeps what it shows. Loading again
    // the file that was loaded last, unchanged since, neither decodes nor repaints. A name of the
    // program's resources (":/…") is loaded from them alone, without a look at the file system.
    // A file is found, looked at and decoded off the window thread (runOffWindowThread).
    void loadFromFile(const QString &name);
    // The pane shows no picture.
    void clear();

    const QImage &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The file loaded last and its state then, as the data files tell a file apart from its
    // earlier self (defined where the pane loads, so that no data-files type shows here).
    struct Loaded;
    void watch(const QStringList &wanted);

    QImage picture_;
    std::unique_ptr<Loaded> loaded_;
    QFileSystemWatcher watcher_; // wakes the timers when the shown picture changes on disk
};
