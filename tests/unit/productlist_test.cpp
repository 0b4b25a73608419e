#include "datafiles/productlist.h"

#include <gtest/gtest.h>

TEST(ProductList, Placeholder) { SUCCEED(); }
