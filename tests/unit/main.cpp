// The entry of the GoogleTest programs: the environment first, before anything reads it.
#include "testenvironment.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    setTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
