#include "platform/media/window_players.h"

#include "platform/keys/virtual_keys.h"
#include "platform/loop/window_messages.h"
#include "platform/text/code_page.h"

#include <algorithm>

namespace vexa::platform {

namespace {

constexpr std::uint32_t WMP = 0;
constexpr std::uint32_t ITUNES = 1;
constexpr std::uint32_t REALPLAYER = 2;
constexpr std::uint32_t WINAMP = 3;

// Command values of WM_COMMAND per player, in the order PLAYPAUSE, STOP, PREVIOUS, NEXT. Winamp's
// PLAYPAUSE is its play command; pause is WINAMP_PAUSE.
constexpr std::uint32_t WMP_COMMANDS[] = {0x8028, 0x8029, 0x802A, 0x802B};
constexpr std::uint32_t REALPLAYER_COMMANDS[] = {0x000100C8, 0x000100C9, 0x000100CC, 0x000100CB};
constexpr std::uint32_t WINAMP_COMMANDS[] = {40045, 40047, 40044, 40048};
constexpr std::uint32_t WINAMP_PAUSE = 40046;

// The player takes its keys from its message queue, and needs them spaced like typed keys.
constexpr std::uint32_t ITUNES_KEY_WAIT_MS = 100;

// Key message parameters: repeat count 1, the scan code, and for a release the previous-state and
// transition bits.
constexpr std::uint32_t SPACE_DOWN = 0x00390001;
constexpr std::uint32_t SPACE_UP = 0xC0390001;
constexpr std::uint32_t CONTROL_DOWN = 0x001D0001;
constexpr std::uint32_t CONTROL_UP = 0xC01D0001;
constexpr std::uint32_t LEFT_DOWN = 0x014B0001;
constexpr std::uint32_t LEFT_UP = 0xC14B0001;
constexpr std::uint32_t RIGHT_DOWN = 0x014D0001;
constexpr std::uint32_t RIGHT_UP = 0xC14D0001;

// Windows Media Player's path may hold %NAME% references; the expanded path must fit this many units.
constexpr std::size_t MAX_PATH_UNITS = 260;

constexpr char WMP_TITLE[] = "Windows Media Player";

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool containsIgnoreCase(std::string_view text, std::string_view part) {
    const auto equal = [](char a, char b) { return lowerAscii(a) == lowerAscii(b); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), equal) != text.end();
}

std::string programOfCommand(std::string_view command) {
    const std::size_t quote = command.find('"');
    if (quote == std::string_view::npos) {
        return std::string(command);
    }
    if (quote == 0) {
        const std::string_view rest = command.substr(1);
        return std::string(rest.substr(0, rest.find('"')));
    }
    std::string_view before = command.substr(0, quote);
    while (!before.empty() && before.back() == ' ') {
        before.remove_suffix(1);
    }
    return std::string(before);
}

bool WindowPlayers::command(std::uint32_t mediaOption, MediaAction action) {
    const WindowHandle player = FindPlayer(mediaOption);
    if (player == 0) {
        return false;
    }
    if (mediaOption == ITUNES) {
        PostITunesKeys(player, action);
    } else {
        SendCommand(player, mediaOption, action);
    }
    return true;
}

WindowHandle WindowPlayers::FindPlayer(std::uint32_t mediaOption) const {
    Bus& bus = m_services.bus;
    switch (mediaOption) {
    case WMP:
        if (const WindowHandle full = bus.findWindow("WMPlayerApp", std::nullopt)) {
            return full;
        }
        return bus.findWindow("WMP Skin Host", std::nullopt);
    case ITUNES:
        return bus.findWindow("iTunes", "iTunes");
    case REALPLAYER:
        return bus.findWindow("GeminiWindowClass", std::nullopt);
    case WINAMP:
        return bus.findWindow("Winamp v1.x", std::nullopt);
    default:
        return 0;
    }
}

void WindowPlayers::SendCommand(WindowHandle player, std::uint32_t mediaOption, MediaAction action) {
    const auto index = static_cast<std::size_t>(action);
    std::uint32_t command = 0;
    if (mediaOption == WMP) {
        command = WMP_COMMANDS[index];
    } else if (mediaOption == REALPLAYER) {
        command = REALPLAYER_COMMANDS[index];
    } else if (action == MediaAction::PlayPause) {
        bool& playing = m_services.state.winampPlaying;
        command = playing ? WINAMP_PAUSE : WINAMP_COMMANDS[index];
        playing = !playing;
    } else {
        command = WINAMP_COMMANDS[index];
    }
    m_services.bus.sendMessage(player, WM_COMMAND, command, 0);
}

void WindowPlayers::PostITunesKeys(WindowHandle player, MediaAction action) {
    const auto& wait = m_services.wait;
    if (action == MediaAction::PlayPause || action == MediaAction::Stop) {
        PostKey(player, WM_KEYDOWN, VK_SPACE, SPACE_DOWN);
        wait(ITUNES_KEY_WAIT_MS);
        PostKey(player, WM_KEYUP, VK_SPACE, SPACE_UP);
        return;
    }
    const bool next = action == MediaAction::Next;
    const std::uint8_t arrow = next ? VK_RIGHT : VK_LEFT;
    PostKey(player, WM_KEYDOWN, VK_CONTROL, CONTROL_DOWN);
    wait(ITUNES_KEY_WAIT_MS);
    PostKey(player, WM_KEYDOWN, arrow, next ? RIGHT_DOWN : LEFT_DOWN);
    wait(ITUNES_KEY_WAIT_MS);
    PostKey(player, WM_KEYUP, arrow, next ? RIGHT_UP : LEFT_UP);
    wait(ITUNES_KEY_WAIT_MS);
    PostKey(player, WM_KEYUP, VK_CONTROL, CONTROL_UP);
}

void WindowPlayers::PostKey(WindowHandle player, std::uint32_t message, std::uint8_t vk, std::uint32_t lParam) {
    m_services.bus.postMessage(player, message, vk, static_cast<LParam>(lParam));
}

void WindowPlayers::open(std::uint32_t mediaOption, const WindowPlayerRegistration& registration) {
    if (mediaOption == WMP) {
        OpenWindowsMediaPlayer(registration);
    } else if (mediaOption <= WINAMP) {
        OpenRegisteredProgram(registration);
    }
}

void WindowPlayers::OpenWindowsMediaPlayer(const WindowPlayerRegistration& registration) {
    std::string path = expandEnvironment(m_services.machineString(registration.key, registration.value));
    if (utf8ToUtf16(path).size() >= MAX_PATH_UNITS) {
        path.clear();
    }
    if (const WindowHandle running = m_services.bus.findWindow(std::nullopt, WMP_TITLE)) {
        m_services.foreground.BringToFront(running);
    } else if (!path.empty()) {
        m_services.shell.open(path);
    }
}

void WindowPlayers::OpenRegisteredProgram(const WindowPlayerRegistration& registration) {
    const std::string registered = m_services.machineString(registration.key, registration.value);
    const std::string program = registration.isCommand ? programOfCommand(registered) : registered;
    if (registration.mustContain != nullptr && containsIgnoreCase(program, registration.mustContain)) {
        m_services.shell.open(program);
    }
}

} // namespace vexa::platform
