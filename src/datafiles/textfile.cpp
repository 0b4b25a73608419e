#include "datafiles/textfile.h"
#include "datafiles/error.h"
// placeholder until the real implementation lands
TextFile::TextFile(const std::string &path) : path_(path) { throw DataError("not implemented"); }
TextFile::~TextFile() = default;
bool TextFile::atEnd() { return true; }
std::string TextFile::readLine() { return {}; }
bool TextFile::skipPastLine(std::string_view) { return false; }
void TextFile::close() {}
bool TextFile::fill() { return false; }
