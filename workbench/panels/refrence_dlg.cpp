#include "workbench/panels/refrence_dlg.h"

#include "common/settings/media_catalogue.h"
#include "common/settings/settings_block.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/bmp_menu_items.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_text.h"
#include "workbench/editors/key_names.h"
#include "workbench/panel_messages.h"
#include "workbench/panels/hot_key_text.h"
#include "workbench/panels/media_players.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace vexa {
namespace {

namespace L = layout::preferences;

constexpr quint32 WHITE = 0xFFFFFF;
constexpr quint32 ORANGE = 0x00AFFF;
constexpr quint32 DARK_ORANGE = 0x009DEA; // RGB(234,157,0)
constexpr int PLAYER_MENU_STYLE = 2;

void setLeftAlignedText(CBitmapBtn2* button, quint32 normal, quint32 hover, quint32 pressed) {
    button->m_textAlignment = 1;
    button->m_normalTextColor = normal;
    button->m_hoverTextColor = hover;
    button->m_pressedTextColor = pressed;
}

QString withBlank(const QString& text) {
    return QLatin1Char(' ') + text;
}

// The running players with those installed after them.
std::vector<platform::DesktopPlayer> knownPlayers(const std::vector<platform::DesktopPlayer>& running,
                                                  const std::vector<platform::DesktopPlayer>& installed) {
    std::vector<platform::DesktopPlayer> known = running;
    known.insert(known.end(), installed.begin(), installed.end());
    return known;
}

} // namespace

CRefrenceDlg::CRefrenceDlg(QWidget* owner, SettingsBlock& header, platform::Registry& machine, TextSource texts,
                           PanelNotify notify)
    : SkinnedPanel(owner, UM_PREFERENCES_NOTIFY, std::move(notify)), m_header(header), m_machine(machine),
      m_texts(std::move(texts)), m_keyNames(&keyNameLayout()) {
    createWindow();
    // The new state is not passed on, so gaining and losing the focus send the same notice.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this] { this->notify(panel_notify::APP_ACTIVATION); });
}

CRefrenceDlg::~CRefrenceDlg() {
    // A menu still open is removed while the panel's members exist.
    closeMenu();
}

void CRefrenceDlg::createWindow() {
    const DialogPictures pictures =
        loadDialogPictures(QStringLiteral("advance"), QStringLiteral("advance_normal.jpg"), L::SIZE);
    m_normal = pictures.normal;
    const QString other = QStringLiteral("OTHER");
    m_hotKey = addSkinButton(*this, pictures, L::HOT_KEY, withBlank(m_texts(other, QStringLiteral("SETTING"))),
                             QStringLiteral("hotKey"));
    setLeftAlignedText(m_hotKey, WHITE, ORANGE, ORANGE);
    m_player = addSkinButton(*this, pictures, L::MEDIA_PLAYER, withBlank({}), QStringLiteral("player"));
    setLeftAlignedText(m_player, WHITE, ORANGE, DARK_ORANGE);
    m_check = addSkinButton(*this, pictures, L::CHECK, withBlank(m_texts(other, QStringLiteral("CHECK"))),
                            QStringLiteral("check"));
    setLeftAlignedText(m_check, WHITE, DARK_ORANGE, DARK_ORANGE);
    m_ok = addSkinButton(*this, pictures, L::OK, m_texts(other, QStringLiteral("OK")), QStringLiteral("ok"));
    m_cancel =
        addSkinButton(*this, pictures, L::CANCEL, m_texts(other, QStringLiteral("CANCEL")), QStringLiteral("cancel"));
    takeSkinShape(*this, pictures);
}

void CRefrenceDlg::RefreshPreferences() {
    m_mediaOption = m_header.MediaOption;
    m_lightOption = m_header.LightOption;
    m_mediaPlayer = m_desktop.chosen ? m_desktop.chosen() : m_mediaPlayer;
    if (m_mediaOption == MEDIA_LINUX && !m_mediaPlayer.empty()) {
        m_known = knownPlayers(runningPlayers(), installedPlayersOfDesktop());
    }
    showPlayer();
    const SwitchCodeBytes code{m_header.SwitchCode[0], m_header.SwitchCode[1], m_header.SwitchCode[2]};
    m_hotKey->SetText(withBlank(hotKeyText(m_header.bCustomSwitch, code, *m_keyNames)));
}

void CRefrenceDlg::showPlayer() {
    m_player->SetText(choiceText({m_mediaOption, m_mediaPlayer}, m_texts, m_known));
}

std::vector<platform::DesktopPlayer> CRefrenceDlg::runningPlayers() const {
    return m_desktop.running ? m_desktop.running() : std::vector<platform::DesktopPlayer>{};
}

std::vector<platform::DesktopPlayer> CRefrenceDlg::installedPlayersOfDesktop() const {
    return m_desktop.installed ? m_desktop.installed() : std::vector<platform::DesktopPlayer>{};
}

void CRefrenceDlg::command(QWidget* sender) {
    notify(panel_notify::CLOSE_MENUS);
    closeMenu();
    if (sender == m_ok) {
        m_header.MediaOption = m_mediaOption;
        m_header.LightOption = m_lightOption;
        if (m_desktop.choose) {
            m_desktop.choose(m_mediaPlayer);
        }
        notify(panel_notify::CLOSE);
    } else if (sender == m_cancel) {
        notify(panel_notify::CLOSE);
    } else if (sender == m_hotKey) {
        notify(panel_notify::SWITCH_KEY);
    } else if (sender == m_player) {
        openPlayerMenu();
    }
}

void CRefrenceDlg::openPlayerMenu() {
    // Each source is asked once: the installed players are read from the desktop's application entries.
    const std::vector<platform::DesktopPlayer> running = runningPlayers();
    const std::vector<platform::DesktopPlayer> installed = installedPlayersOfDesktop();
    m_known = knownPlayers(running, installed);
    m_menuItems = playerMenuItems(installedPlayers(m_machine), m_texts, running, installed, L::PLAYER_MENU_MAX_ITEMS);
    auto* menu = new CBmpMenu(this);
    menu->SetImages(skinMenuPictures(QStringLiteral("advance menu")));
    menu->FitHeight(L::playerMenuHeight(static_cast<int>(m_menuItems.size())), L::PLAYER_MENU_BOTTOM);
    menu->SetStyle(PLAYER_MENU_STYLE);
    menu->SetPosition(mapToGlobal(m_player->geometry().bottomLeft() + QPoint(0, 1)));
    for (std::size_t position = 0; position < m_menuItems.size(); ++position) {
        AddBmpMenuItem(m_menuItems[position].text, static_cast<int>(position), m_menuItems[position].enabled);
    }
    menu->Create();
    m_menu = menu;
}

// With no menu open the pointer is null and delete does nothing, so callers need no test.
void CRefrenceDlg::closeMenu() {
    delete m_menu.data();
}

void CRefrenceDlg::menuPick(int position) {
    closeMenu();
    if (position >= 0 && position < static_cast<int>(m_menuItems.size())) {
        const PlayerChoice& choice = m_menuItems[static_cast<std::size_t>(position)].choice;
        m_mediaOption = choice.option;
        if (choice.option == MEDIA_LINUX) {
            m_mediaPlayer = choice.player;
        }
        showPlayer();
    }
}

void CRefrenceDlg::showEvent(QShowEvent* event) {
    RefreshPreferences();
    SkinnedPanel::showEvent(event);
}

void CRefrenceDlg::hideEvent(QHideEvent* event) {
    closeMenu();
    RefreshPreferences();
    SkinnedPanel::hideEvent(event);
}

void CRefrenceDlg::mousePressEvent(QMouseEvent* event) {
    // A left press beside the buttons dismisses the menus just as a button click does in command.
    if (event->button() == Qt::LeftButton) {
        closeMenu();
        notify(panel_notify::CLOSE_MENUS);
    }
    SkinnedPanel::mousePressEvent(event);
}

void CRefrenceDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_normal);
    painter.setFont(skinFont(QString::fromLatin1(FACE_CAPTION), 18, 700));
    painter.setPen(Qt::white);
    drawSingleLine(painter, L::TITLE, m_texts(QStringLiteral("MAIN"), QStringLiteral("REFERENCE")), Qt::AlignHCenter);
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 16, 400));
    const QString other = QStringLiteral("OTHER");
    drawSingleLine(painter, L::HOT_KEY_LABEL, m_texts(other, QStringLiteral("CUSTOM")), Qt::AlignLeft);
    drawSingleLine(painter, L::MEDIA_LABEL, m_texts(other, QStringLiteral("MEDIA")), Qt::AlignLeft);
    drawSingleLine(painter, L::UPDATE_LABEL, m_texts(other, QStringLiteral("UPDATE")), Qt::AlignLeft);
}

} // namespace vexa
