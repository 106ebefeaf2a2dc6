/*
 * Puts a coloured list box into a small parent window and checks it by clicking lines, sending
 * keys and reading pixels from a grabbed image. The parent counts key presses, because Qt hands a
 * key the child ignores to its parent; a count of zero shows that the list swallowed it. Helpers
 * turn a row number into a point in the list's viewport, which is where both clicks and pixel
 * reads take place. The list starts with three lines and multiple selection.
 */
#include "workbench/controls/list_box_ex.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vexa {
namespace {

// A parent that counts the key presses that reach it.
class KeyCounter : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

// The macro editor's colours: white on dark grey, selected lines white on orange.
class ListBoxExTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_list.setGeometry(10, 10, 160, 120);
        m_list.setSelectionMode(QAbstractItemView::MultiSelection);
        m_list.SetBackgroundColor(0x4E4E4E);
        m_list.SetTextColor(0xFFFFFF);
        m_list.SetSelectedTextColor(0xFFFFFF);
        // The lowest byte is red: 0x00AFFF has red 0xFF, green 0xAF and blue 0, which is the
        // QColor(255, 175, 0) the drawing test expects.
        m_list.SetSelectedBackgroundColor(0x00AFFF);
        for (const char* line : {"A Press", "A Release", "100ms"}) {
            m_list.AddString(QString::fromLatin1(line));
        }
        m_parent.resize(200, 150);
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }

    QPoint lineCentre(int row) const { return m_list.visualItemRect(m_list.item(row)).center(); }
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list's frame.
    void clickLine(int row) { QTest::mouseClick(m_list.viewport(), Qt::LeftButton, {}, lineCentre(row)); }
    // A pixel at the right end of a line, where no text reaches.
    QColor lineEnd(int row) const {
        return m_list.viewport()->grab().toImage().pixelColor(m_list.viewport()->width() - 3, lineCentre(row).y());
    }

    KeyCounter m_parent;
    // Comes after the parent so that it is destroyed first and detaches itself; otherwise the
    // parent would delete a member.
    CListBoxEx m_list{&m_parent};
};

TEST_F(ListBoxExTest, LinesAreTwentyPixelsHighAndInsertedWhereAsked) {
    EXPECT_EQ(m_list.visualItemRect(m_list.item(1)).top(), 20);
    EXPECT_EQ(m_list.visualItemRect(m_list.item(1)).height(), 20);
    EXPECT_EQ(m_list.InsertString(0, QStringLiteral("first")), 0);
    // After the first insertion there are four lines, 0 to 3, so -1 appends at 4; 99 lies past the
    // end and becomes 5.
    EXPECT_EQ(m_list.InsertString(-1, QStringLiteral("last")), 4);
    EXPECT_EQ(m_list.InsertString(99, QStringLiteral("after last")), 5);
    EXPECT_EQ(m_list.item(0)->text(), QStringLiteral("first"));
    EXPECT_EQ(m_list.item(5)->text(), QStringLiteral("after last"));
}

TEST_F(ListBoxExTest, DrawsSelectedLinesInTheSelectedColoursAcrossTheWholeWidth) {
    clickLine(1);
    ASSERT_TRUE(m_list.item(1)->isSelected());
    // The pixel is at the far right of the line, so the colour has to fill the full width and not
    // just the text.
    EXPECT_EQ(lineEnd(1), QColor(255, 175, 0));
    EXPECT_EQ(lineEnd(0), QColor(0x4E, 0x4E, 0x4E));
    // Below the last line the list shows its background too.
    EXPECT_EQ(m_list.viewport()->grab().toImage().pixelColor(5, 100), QColor(0x4E, 0x4E, 0x4E));
    m_list.setEnabled(false);
    // A disabled list leaves its own background colour and shows a fixed grey.
    EXPECT_EQ(m_list.viewport()->grab().toImage().pixelColor(5, 100), QColor(0xD4, 0xD0, 0xC8));
}

TEST_F(ListBoxExTest, ASelectionTheUserMayNotMakeIsNotShown) {
    m_list.SetSelectionAllowed(false);
    clickLine(0);
    clickLine(2);
    EXPECT_TRUE(m_list.selectedItems().isEmpty());
    EXPECT_EQ(lineEnd(0), QColor(0x4E, 0x4E, 0x4E));
    // The owner still selects lines itself.
    m_list.item(2)->setSelected(true);
    EXPECT_EQ(m_list.selectedItems().size(), 1);
    m_list.SetSelectionAllowed(true);
    clickLine(0);
    EXPECT_EQ(m_list.selectedItems().size(), 2) << "multiple selection adds the clicked line";
}

TEST_F(ListBoxExTest, KeysDoNothing) {
    m_list.setFocus();
    // NoUpdate makes row 0 current without selecting it, so the empty selection checked below is
    // not spoiled here.
    m_list.setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // These keys would normally move the current line, select one or all lines, or reach the
    // dialog as its default and cancel keys.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Down, Qt::NoModifier},
                                         {Qt::Key_End, Qt::NoModifier},
                                         {Qt::Key_Space, Qt::NoModifier},
                                         {Qt::Key_A, Qt::ControlModifier},
                                         {Qt::Key_Return, Qt::NoModifier},
                                         {Qt::Key_Escape, Qt::NoModifier}}) {
        QTest::keyClick(&m_list, key, modifiers);
    }
    EXPECT_EQ(m_list.currentRow(), 0);
    EXPECT_TRUE(m_list.selectedItems().isEmpty());
    EXPECT_EQ(m_parent.presses, 0) << "swallowed, not passed on to the dialog";
}

TEST_F(ListBoxExTest, ScrollsSidewaysAsFarAsItsWidestLine) {
    EXPECT_EQ(m_list.horizontalScrollBar()->maximum(), 0);
    const int added = m_list.AddString(QString(60, QLatin1Char('W')));
    // The scroll range may be updated by a pending event, so events are handled before it is read.
    QCoreApplication::processEvents();
    const QFontMetrics metrics(m_list.font());
    // The widest line counts with one average character of room after it; what exceeds the
    // viewport is the scroll range.
    const int extent = metrics.horizontalAdvance(m_list.item(added)->text()) + metrics.averageCharWidth();
    EXPECT_EQ(m_list.horizontalScrollBar()->maximum(), extent - m_list.viewport()->width());
}

} // namespace
} // namespace vexa
