#pragma once

// Shared by the dialog tests: texts that name their own keys, finding and clicking children, and answering
// file dialogs.

#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/modal_run.h"
#include "workbench/controls/rgn_button.h"

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vexa::test {

// Every text is its own "SECTION/KEY", so a test sees which keys a window looked up.
inline QString keyName(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

// Answers the next file dialog with `path`, after letting `inspect` look at it as it was opened.
inline ModalAnswer chooseFile(const QString& path, std::function<void(QFileDialog&)> inspect = {}) {
    return [path, inspect](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        if (inspect) {
            inspect(files);
        }
        files.selectFile(path);
        dialog.accept();
    };
}

inline CBitmapBtn2* button(const QWidget& window, const char* name) {
    return window.findChild<CBitmapBtn2*>(QString::fromLatin1(name));
}

// Clicks a child as a user would: a region button inside its shape, any other control in its middle.
inline void click(const QWidget& window, const char* name, int times = 1) {
    QWidget* child = window.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(child, nullptr) << name;
    QPoint at = child->rect().center();
    if (auto* region = dynamic_cast<CRgnButton*>(child); region != nullptr && !region->hitRegion().isEmpty()) {
        at = region->hitRegion().begin()->center();
    }
    for (int i = 0; i < times; ++i) {
        QTest::mouseClick(child, Qt::LeftButton, {}, at);
    }
}

} // namespace vexa::test
