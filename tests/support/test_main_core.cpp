#include <QCoreApplication>

#include <gtest/gtest.h>

// Tests of code that uses Qt's event loop need one application object for the whole run.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
