#pragma once

// Shared by the dialog tests: texts that name their own keys, and finding and clicking children.

#include "workbench/controls/bitmap_btn2.h"

#include <QDialog>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace vexa::test {

// Every text is its own "SECTION/KEY", so a test sees which keys a window looked up.
inline QString keyName(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

inline CBitmapBtn2* button(const QWidget& window, const char* name) {
    return window.findChild<CBitmapBtn2*>(QString::fromLatin1(name));
}

inline void click(const QWidget& window, const char* name, int times = 1) {
    QWidget* child = window.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(child, nullptr) << name;
    for (int i = 0; i < times; ++i) {
        QTest::mouseClick(child, Qt::LeftButton);
    }
}

} // namespace vexa::test
