#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

class TextFile;

// One record of the product list whose code line matched, its fields as the file's bytes.
struct ProductRecord {
    std::string name;
    std::string price;
    std::string picture;
    // The text ended before the record's picture line: a list caught midway through a save, or
    // one whose last record lacks a line. Such a record is never acted on, unless a Ctrl-Z ended
    // the text there.
    bool cutByTextEnd = false;
};

// Reads the product list from its first line to its end and returns, in file order, every record
// whose code line equals `code` byte for byte. Every line not taken as a matched record's name,
// price or picture is a candidate code. Only a read whose text shows the list whole is returned
// (see textStoodStill), and never one with a matched record cut by the text's end (a list whose
// last record lacks a line says it is being saved, as a save caught there would): while the list
// is being saved it is read again, and when it does not stand still within a bound the search
// fails with "Seznam zboží (PATH) se právě ukládá…". Throws DataError when the file cannot be
// read.
std::vector<ProductRecord> findProductRecords(const std::string &path, std::string_view code);

// One pass of the search over an open list, whether or not the list stands still meanwhile.
std::vector<ProductRecord> searchProductList(TextFile &file, std::string_view code);

// The records of each of `codes`, in their order, each as findProductRecords finds it, all from one
// read of the list: every code is looked for in the same version of a list being saved.
std::vector<std::vector<ProductRecord>>
findProductRecordsOfEach(const std::string &path, std::span<const std::string> codes);

// One pass of that search over an open list.
std::vector<std::vector<ProductRecord>>
searchProductListForEach(TextFile &file, std::span<const std::string> codes);
