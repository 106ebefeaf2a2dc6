/*
 * Opens picture menus over an owner window that records messages, moves and clicks a simulated
 * pointer on them, and checks layout, sub-menus and the numbers packed into a pick message. Items
 * do not belong to one menu object: they go into a list shared by the process, and a menu builds
 * its buttons from that list when it is created. Items therefore have to be added before Create,
 * and the list has to be empty again before the next menu is filled. Destroying a menu empties it,
 * and the fixture clears it once more after each test.
 */
#include "tests/controls/test_pictures.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/bmp_menu_items.h"
#include "workbench/controls/sub_bmp_menu.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vexa {
namespace {

class BmpMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Away from the menus: the pointer moves to the first window under it.
        m_owner.setGeometry(600, 450, 100, 100);
        m_owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
        m_menuPaths = test::writeMenuPictures(m_dir, "menu", QSize(181, 295));
        m_subPaths = test::writeMenuPictures(m_dir, "sub", QSize(181, 200));
    }

    // Covers tests that add items and then fail or never build a menu; leftovers would shift the
    // positions of the next test's items.
    void TearDown() override { BmpMenuItems().clear(); }

    // Eleven items; the item at position 3 has two sub-items.
    std::unique_ptr<CBmpMenu> openMenu(QPoint at, int style = 0) {
        auto menu = std::make_unique<CBmpMenu>(&m_owner);
        menu->SetImages(m_menuPaths);
        menu->SetPosition(at);
        menu->SetStyle(style);
        // Ids start at 0x100 so that a position and an id cannot be mistaken for each other:
        // position 5 has id 0x105.
        for (int n = 0; n < 11; ++n) {
            AddBmpMenuItem(QStringLiteral("item %1").arg(n), 0x100 + n, true);
        }
        // This id needs more than 16 bits on purpose, so a pick shows that its upper part is
        // dropped.
        EXPECT_TRUE(AddBmpSubMenuItem(3, QStringLiteral("first"), 0x12345, true));
        EXPECT_TRUE(AddBmpSubMenuItem(3, QStringLiteral("second"), 0x7002, true));
        menu->SetSubMenuImages(3, m_subPaths);
        menu->Create();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
        return menu;
    }

    // Returns null when no sub-menu opens within two seconds, so callers check the result before
    // using it.
    CSubBmpMenu* hoverItem(CBmpMenu& menu, int position) {
        // Two points, since the pointer may already rest where an earlier test left it.
        QTest::mouseMove(menu.itemButton(position), QPoint(2, 2));
        QTest::mouseMove(menu.itemButton(position));
        static_cast<void>(QTest::qWaitFor([&] { return menu.openSubMenu() != nullptr; }, 2000));
        return menu.openSubMenu();
    }

    QTemporaryDir m_dir;
    MenuPicturePaths m_menuPaths;
    MenuPicturePaths m_subPaths;
    test::MessageRecorder m_owner;
};

TEST_F(BmpMenuTest, StyleZeroStacksItemsWithGapsBeforePositionsThreeAndSeven) {
    auto menu = openMenu(QPoint(10, 10));
    ASSERT_EQ(menu->buttonCount(), 11);
    EXPECT_EQ(menu->size(), QSize(181, 295));
    // The pitch is 22 from a first top of 10; positions 3 and 7 add 14 more: 54 + 22 + 14 = 90 and
    // 156 + 22 + 14 = 192.
    const int expectedTops[] = {10, 32, 54, 90, 112, 134, 156, 192, 214, 236, 258};
    for (int n = 0; n < 11; ++n) {
        EXPECT_EQ(menu->itemButton(n)->geometry(), QRect(0, expectedTops[n], 181, 20)) << "item " << n;
    }
    // The last item is cut at the picture's bottom (295): 280 + 20 would pass it.
    EXPECT_EQ(menu->itemButton(10)->geometry().bottom(), 277);
}

TEST_F(BmpMenuTest, StylesSetPitchAndMarginWithoutGaps) {
    struct Case {
        int style;
        int firstTop;
        int pitch;
    };
    for (const Case& c : {Case{1, 5, 20}, Case{2, 16, 31}, Case{3, 5, 21}, Case{4, 9, 21}}) {
        auto menu = openMenu(QPoint(10, 10), c.style);
        EXPECT_EQ(menu->itemButton(0)->y(), c.firstTop) << "style " << c.style;
        // Item 4 lies beyond position 3, where style 0 has a gap, so a gap would show here. Style
        // 2 gives 16 + 4 * 31 = 140.
        EXPECT_EQ(menu->itemButton(4)->y(), c.firstTop + 4 * c.pitch) << "style " << c.style;
        // Empties the shared list, so the items of the next round start at position 0 again.
        menu.reset();
    }
}

TEST_F(BmpMenuTest, PickOfAPlainItemPacksPositionAndId) {
    auto menu = openMenu(QPoint(10, 10));
    QTest::mouseClick(menu->itemButton(5), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_owner.of(UM_MENU_PICK).empty(); }));
    ASSERT_EQ(m_owner.of(UM_MENU_PICK).size(), 1u);
    const WindowMessage pick = m_owner.of(UM_MENU_PICK)[0].message;
    // The position is in the high word, 0x00050000; the low word is the sub-item position and
    // stays zero for a plain item.
    EXPECT_EQ(pick.wParam, 5u << 16);
    // The cast compares the low 32 bits alone, whatever the width and sign of lParam.
    EXPECT_EQ(static_cast<quint32>(pick.lParam), 0x105u << 16);
}

TEST_F(BmpMenuTest, ItemWithSubItemsReportsNothingButASubItemReportsBoth) {
    auto menu = openMenu(QPoint(10, 10));
    QTest::mouseClick(menu->itemButton(3), Qt::LeftButton);
    // An absent message cannot be waited for, so the event loop runs briefly to let a wrongly sent
    // one arrive.
    QTest::qWait(20);
    EXPECT_TRUE(m_owner.of(UM_MENU_PICK).empty());

    CSubBmpMenu* sub = hoverItem(*menu, 3);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(menu->itemButton(3)->heldHover());
    EXPECT_EQ(sub->style(), 1);
    EXPECT_EQ(sub->itemCount(), 2);
    QTest::mouseClick(sub->itemButton(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_owner.of(UM_MENU_PICK).empty(); }));
    ASSERT_EQ(m_owner.of(UM_MENU_PICK).size(), 1u);
    const WindowMessage pick = m_owner.of(UM_MENU_PICK)[0].message;
    EXPECT_EQ(pick.wParam, (3u << 16) | 0u);
    // The parent item's id above, the sub-item id's low 16 bits below.
    EXPECT_EQ(static_cast<quint32>(pick.lParam), (0x103u << 16) | 0x2345u);
}

TEST_F(BmpMenuTest, SubMenuOpensBesideItsItemAndFlipsAtTheRightEdge) {
    auto menu = openMenu(QPoint(10, 10));
    CSubBmpMenu* sub = hoverItem(*menu, 3);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->pos(), menu->itemButton(3)->mapToGlobal(QPoint(181, 0)));
    // Has to come before the second openMenu: with the first menu alive its eleven items would
    // still be in the list, and the new ones would follow them.
    menu.reset();

    // QRect::right() is the last column inside the rectangle, so one is added to get the first
    // column beyond it.
    const int screenRight = QGuiApplication::primaryScreen()->availableGeometry().right() + 1;
    auto edgeMenu = openMenu(QPoint(screenRight - 200, 10));
    CSubBmpMenu* flipped = hoverItem(*edgeMenu, 3);
    ASSERT_NE(flipped, nullptr);
    // The menu ends 19 pixels before the screen edge (200 - 181), too little for a sub-menu 181
    // wide, so it lies left of the menu instead.
    EXPECT_EQ(flipped->x(), screenRight - 200 - 181);
}

TEST_F(BmpMenuTest, MovingToAnotherItemClosesTheSubMenu) {
    auto menu = openMenu(QPoint(10, 10));
    ASSERT_NE(hoverItem(*menu, 3), nullptr);
    QTest::mouseMove(menu->itemButton(8));
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu->openSubMenu() == nullptr; }));
    EXPECT_FALSE(menu->itemButton(3)->heldHover());
    // The open state is kept in the shared list as well as in the menu, and both have to be reset.
    EXPECT_FALSE(BmpMenuItems()[3].subMenuOpen);
}

TEST_F(BmpMenuTest, DestroyingTheMenuEmptiesTheSharedList) {
    auto menu = openMenu(QPoint(10, 10));
    EXPECT_EQ(BmpMenuItems().size(), 11u);
    menu.reset();
    EXPECT_TRUE(BmpMenuItems().empty());
}

TEST_F(BmpMenuTest, ShowsAtMostTwentyItemsAndRefusesSubItemsOfMissingItems) {
    for (int n = 0; n < 25; ++n) {
        AddBmpMenuItem(QStringLiteral("many %1").arg(n), n, n % 2 == 0);
    }
    // Positions 0 to 24 were added, so 25 is the first one past the end.
    EXPECT_FALSE(AddBmpSubMenuItem(25, QStringLiteral("nowhere"), 1, true));
    EXPECT_FALSE(AddBmpSubMenuItem(-1, QStringLiteral("nowhere"), 1, true));
    CBmpMenu menu(&m_owner);
    // Tall enough for all 25 items in style 1 (5 + 25 * 20 = 505), so the limit of twenty does not
    // come from the picture's height.
    menu.SetImages(test::writeMenuPictures(m_dir, "tall", QSize(181, 600)));
    menu.SetStyle(1);
    menu.Create();
    EXPECT_EQ(menu.buttonCount(), 20);
    // Odd items were added as disabled.
    EXPECT_FALSE(menu.itemButton(1)->isEnabled());
}

TEST_F(BmpMenuTest, MenuWithNoItemsShowsOnlyItsBackground) {
    CBmpMenu menu(&m_owner);
    menu.SetImages(m_menuPaths);
    menu.Create();
    EXPECT_EQ(menu.buttonCount(), 0);
    // The window takes its size from the picture, not from the items.
    EXPECT_EQ(menu.size(), QSize(181, 295));
}

} // namespace
} // namespace vexa
