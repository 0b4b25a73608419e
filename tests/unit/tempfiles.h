#pragma once

#include "datafolderfiles.h"

#include <string>
#include <string_view>

// A temporary folder for the files a test writes byte for byte; it is removed with the object.
class TempFiles {
public:
    std::string path(const std::string &name) const
    {
        return folder_.path(QString::fromStdString(name)).toStdString();
    }

    std::string write(const std::string &name, std::string_view bytes) const
    {
        folder_.write(QString::fromStdString(name), bytes);
        return path(name);
    }

private:
    DataFolderFiles folder_;
};
