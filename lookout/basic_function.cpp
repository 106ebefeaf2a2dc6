/*
 * Carries out a function code in two stages. Run first looks for it in a table of keystrokes and
 * sends the tap or chord found there; the remaining codes go through a switch to a program start,
 * the window switch or a window command. A true result means that the code belongs to this group,
 * not that anything happened: a program with no path or an unsuitable foreground window is passed
 * over silently.
 */
#include "lookout/basic_function.h"

#include "lookout/function_ids.h"
#include "platform/keys/virtual_keys.h"

#include <iterator>

namespace vexa {

using namespace platform;

namespace {

// A key tap when `modifier` is 0, else a chord of the modifier and the key.
struct KeyStroke {
    FunctionCode code;
    std::uint8_t modifier;
    std::uint8_t vk;
};

// Run searches this table before its switch, so a code listed here never reaches a case there, and
// of two rows with the same code only the first would count. LEFT sends the browser's forward key.
constexpr KeyStroke KEY_STROKES[] = {
    {FunctionCode::VOLUMEUP, 0, VK_VOLUME_UP},      {FunctionCode::VOLUMEDOWN, 0, VK_VOLUME_DOWN},
    {FunctionCode::MUTE, 0, VK_VOLUME_MUTE},        {FunctionCode::HOME, 0, VK_BROWSER_HOME},
    {FunctionCode::BACK, 0, VK_BROWSER_BACK},       {FunctionCode::LEFT, 0, VK_BROWSER_FORWARD},
    {FunctionCode::WSTOP, 0, VK_BROWSER_STOP},      {FunctionCode::MAIL, 0, VK_LAUNCH_MAIL},
    {FunctionCode::REFRESH, 0, VK_BROWSER_REFRESH}, {FunctionCode::FAVORITE, 0, VK_BROWSER_FAVORITES},
    {FunctionCode::CUT, VK_CONTROL, 'X'},           {FunctionCode::COPY, VK_CONTROL, 'C'},
    {FunctionCode::PASTE, VK_CONTROL, 'V'},         {FunctionCode::UNDO, VK_CONTROL, 'Z'},
    {FunctionCode::ALL, VK_CONTROL, 'A'},           {FunctionCode::FIND, VK_CONTROL, 'F'},
    {FunctionCode::NEW, VK_CONTROL, 'N'},           {FunctionCode::PRINT, VK_CONTROL, 'P'},
    {FunctionCode::SAVE, VK_CONTROL, 'S'},          {FunctionCode::CLOSE_WINDOWS, VK_LMENU, VK_F4},
    {FunctionCode::OPEN_WINDOWS, VK_LWIN, 'E'},     {FunctionCode::RUN, VK_LWIN, 'R'},
    {FunctionCode::SHOW_DESKTOP, VK_LWIN, 'D'},     {FunctionCode::ZOOM_IN, 0, VK_ADD},
    {FunctionCode::ZOOM_OUT, 0, VK_SUBTRACT},
};

const KeyStroke* findKeyStroke(FunctionCode code) {
    for (const KeyStroke& stroke : KEY_STROKES) {
        if (stroke.code == code) {
            return &stroke;
        }
    }
    return nullptr;
}

constexpr char APP_PATHS[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

} // namespace

bool CBasicFunction::Run(FunctionCode code) {
    if (const KeyStroke* stroke = findKeyStroke(code)) {
        if (stroke->modifier == 0) {
            m_keys.KeyTap(stroke->vk);
        } else {
            m_keys.Chord(stroke->modifier, stroke->vk);
        }
        return true;
    }
    switch (code) {
    case FunctionCode::WORD:
        StartOffice("Winword.exe");
        return true;
    case FunctionCode::EXCEL:
        StartOffice("Excel.exe");
        return true;
    case FunctionCode::OUTLOOK:
        StartOffice("Outlook.exe");
        return true;
    case FunctionCode::POWERPOINT:
        StartOffice("Powerpnt.exe");
        return true;
    case FunctionCode::SWAP_WINDOWS:
        SwapWindows();
        return true;
    case FunctionCode::MAX_WIN:
        WindowCommand(WS_MAXIMIZEBOX, SC_MAXIMIZE);
        return true;
    case FunctionCode::MIN_WIN:
        WindowCommand(WS_MINIMIZEBOX, SC_MINIMIZE);
        return true;
    default:
        return false;
    }
}

void CBasicFunction::StartOffice(std::string_view program) {
    // APP_PATHS ends in a backslash, so the program name completes the key: "Excel.exe" is looked
    // up under "...\App Paths\Excel.exe". An empty path starts nothing.
    const std::string path = RegPathKey(m_registry, std::string(APP_PATHS) + std::string(program)).GetString("");
    if (!path.empty()) {
        m_shell.open(path);
    }
}

// The window switcher needs Alt held a moment before Tab and after it, or it shows nothing.
void CBasicFunction::SwapWindows() {
    // The last argument is false for a press and true for a release. Each press needs its release,
    // or the key would stay down for whatever the user types next.
    m_keys.ExtendedKeyEvent(VK_LMENU, false);
    m_keys.Wait(10);
    m_keys.ExtendedKeyEvent(VK_TAB, false);
    m_keys.Wait(50);
    m_keys.ExtendedKeyEvent(VK_TAB, true);
    m_keys.Wait(10);
    m_keys.ExtendedKeyEvent(VK_LMENU, true);
}

void CBasicFunction::WindowCommand(std::uint32_t style, std::uint32_t command) {
    const std::optional<ForegroundInfo> foreground = m_foreground.GetForegroundWindow();
    // The style bit says whether the window has the matching button: one without WS_MAXIMIZEBOX is
    // not sent SC_MAXIMIZE. The optional is tested first because the other two conditions read
    // through it.
    if (foreground && (foreground->style & style) != 0 && !foreground->isDesktop) {
        m_foreground.SendSysCommand(foreground->window, command);
    }
}

} // namespace vexa
