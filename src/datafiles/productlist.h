#pragma once

#include <string>
#include <string_view>
#include <vector>

// One record of the product list whose code line matched, its fields as the file's bytes.
struct ProductRecord {
    std::string name;
    std::string price;
    std::string picture;
};

// Reads the product list from its first line to its end and returns, in file order, every record
// whose code line equals `code` byte for byte. Every line not taken as a matched record's name,
// price or picture is a candidate code. Throws DataError when the file cannot be read.
std::vector<ProductRecord> findProductRecords(const std::string &path, std::string_view code);
