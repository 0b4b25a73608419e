#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A data folder that a test or a measuring tool fills, with its pictures folder: each file is
// written by its name inside the folder ("data.txt", "obrazky/muz.bmp"). A write that fails throws
// std::runtime_error naming the file, which fails the test that wanted it.
class DataFolderFiles {
public:
    // A folder of its own in the system's temporary directory, removed with the object.
    DataFolderFiles();
    // The folder at `folder`, made when missing and kept.
    explicit DataFolderFiles(const QString &folder);
    ~DataFolderFiles();
    DataFolderFiles(const DataFolderFiles &) = delete;
    DataFolderFiles &operator=(const DataFolderFiles &) = delete;

    // The folder itself, or the file `name` in it.
    QString path(const QString &name = {}) const;

    void write(const QString &name, QByteArrayView bytes) const;
    // Lines of text in Windows-1250, each ended by CR LF, as a shop's own files are written.
    void writeLines(const QString &name, const QStringList &lines) const;
    // In the kind `format` names, or else the name's extension (bmp, jpg).
    void writePicture(const QString &name, const QImage &picture,
                      const char *format = nullptr) const;
    void remove(const QString &name) const;
    // Dates the last change of the file a minute back, as of a file saved a while ago: a reader
    // that waits for a file changed lately to stand still reads it at once.
    void settle(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> temporary_;
    QString path_;
};
