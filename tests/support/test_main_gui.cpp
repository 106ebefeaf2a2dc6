#include <QApplication>

#include <gtest/gtest.h>

// Widget tests run offscreen (QT_QPA_PLATFORM=offscreen, set by CTest) with one application object.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
