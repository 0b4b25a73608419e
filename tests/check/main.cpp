// The entry of the check's test programs: the environment first, and a GUI application object,
// as metafile text needs its fonts.
#include "testenvironment.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    setTestEnvironment();
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
