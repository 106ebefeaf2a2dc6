#include "common/settings/function_catalogue.h"
#include "common/settings/program_settings.h"
#include "platform/bus/bus_local.h"
#include "platform/keys/key_layout.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "tools/gallery/gallery_pages.h"
#include "tools/gallery/gallery_sheet.h"
#include "tools/gallery/skin_panel.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/sub_bmp_menu.h"
#include "workbench/controls/window_message.h"
#include "workbench/dialogs/skin_text_source.h"
#include "workbench/main/tarn_setting_dlg.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>

namespace vexa::gallery {
namespace {

// Zero-based position in the key-function menu.
constexpr int MEDIA_ITEM = 5;
// storeExample() gives this slot no function.
constexpr int EDITED_SLOT = 60;

// A few keys of profile 1, layer 1 with functions, written to a store of the gallery's own.
void storeExample(platform::Registry& store) {
    // This settings object lives only for the example; the caller builds its own on the same store
    // afterwards, so SaveSettings() must run before this function returns.
    ProgramSettings settings(store);
    ProfileRecord& profile = settings.image().Profiles[0];
    setFieldText(profile.Exe, u"editor");
    const std::pair<int, FunctionCode> functions[] = {
        {1, FunctionCode::MACRO},  {2, FunctionCode::PLAYPAUSE}, {3, FunctionCode::NEXT},     {39, FunctionCode::COPY},
        {40, FunctionCode::PASTE}, {94, FunctionCode::MUTE},     {13, FunctionCode::DISABLE},
    };
    for (const auto& [slot, code] : functions) {
        profile.Buttons[0][slot].FunctionCode = static_cast<std::uint8_t>(code);
    }
    settings.SaveSettings();
}

// The keyboard variant, which only the installation writes.
bool storeLanguage(platform::Registry& store, std::uint32_t language) {
    const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(language), 0, 0, 0};
    auto key = store.openKey("Software\\Ravezidurir\\Setting", platform::OpenMode::Create);
    return key.has_value() && key->writeValue("Language", platform::REG_BINARY, bytes);
}

// The real main window over that store with the keyboard variant `language`; `draw` paints what is on
// screen with it.
QImage withMainWindow(std::uint32_t language, const std::function<QImage(CTarnSettingDlg&)>& draw) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const auto store = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                                platform::Access::ReadWrite);
    if (store == nullptr) {
        return {};
    }
    storeExample(*store);
    if (!storeLanguage(*store, language)) {
        return {};
    }
    platform::QtLoop loop;
    platform::LocalBus bus(loop);
    ProgramSettings settings(*store);
    const auto shell = platform::createShellRecorder([] { return 0; }, [](const std::string&) {});
    const auto keyNames = platform::createUsKeyLayout();
    // The offscreen screen is smaller than the window, which would move it to fit; the page shows it whole
    // at the top-left corner, as on a full-HD screen.
    CTarnSettingDlg window(
        MainWindowParts{bus, settings, *shell, languageFileTexts(), {}, *keyNames, {}, {}, [](const QWidget&) {
                            return QRect(0, 0, 1920, 1080);
                        }});
    window.show();
    QCoreApplication::processEvents();
    return draw(window);
}

// The key-function menu opened at the pointer on a key, its media sub-menu open and its first item under the pointer.
QImage openMenuOn(CTarnSettingDlg& window) {
    const QWidget* key = window.keyboard().keyButton(EDITED_SLOT);
    // The pointer has to be on the key before OpenKeyMenu(), as the menu opens where the pointer
    // is.
    QCursor::setPos(key->mapToGlobal(key->rect().center()));
    window.OpenKeyMenu(EDITED_SLOT);
    CBmpMenu* menu = window.keyMenu();
    CBitmapBtn* item = menu->itemButton(MEDIA_ITEM);
    const QPoint centre = item->mapToGlobal(item->rect().center());
    // Hands the menu the mouse message directly, as if the item had sent it, with the item's
    // centre in screen coordinates packed into one value. The sub-menu must be open after this,
    // because the next lines use it.
    menu->windowMessage(
        item, {WM_MOUSEMOVE, 0,
               static_cast<qintptr>(makeLong(static_cast<quint32>(centre.x()), static_cast<quint32>(centre.y())))});
    CSubBmpMenu* sub = menu->openSubMenu();
    hoverOver(sub->itemButton(0));
    QImage screen = shapedGrab(&window);
    QPainter painter(&screen);
    // Grabbing the window does not include the menus, so they are painted in at their distance
    // from it: a menu at (500, 300) over a window at (100, 50) lands at (400, 250). The sub-menu
    // comes last to lie on top, and whatever reaches past the window's picture is cut off.
    painter.drawImage(menu->pos() - window.pos(), shapedGrab(menu));
    painter.drawImage(sub->pos() - window.pos(), shapedGrab(sub));
    return screen;
}

} // namespace

QImage mainWindowPreview(std::uint32_t language) {
    return withMainWindow(language, [](CTarnSettingDlg& window) { return shapedGrab(&window); });
}

QImage configureKeyPreview() {
    return withMainWindow(0, openMenuOn);
}

} // namespace vexa::gallery
