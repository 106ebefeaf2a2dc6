/*
 * Carries out the media and search keys. A play command becomes an index shared by the command
 * tables; the media option then decides between an injected system media key, a command message to
 * the player's window and, for iTunes, a spaced series of posted key messages. Opening a player
 * takes another path: it reads a registered program from the registry, checks or expands it and
 * hands it to the shell. The Winamp play flag lives in the services' state, so it survives this
 * object.
 */
#include "lookout/media_function.h"

#include "lookout/function_ids.h"
#include "platform/keys/virtual_keys.h"
#include "platform/log/debug_log.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <optional>

namespace vexa {

using namespace platform;

namespace {

// Command values of WM_COMMAND per player, in the order PLAYPAUSE, STOP, PREVIOUS, NEXT. Winamp's
// PLAYPAUSE is its play command; pause is WINAMP_PAUSE.
constexpr std::uint32_t WMP_COMMANDS[] = {0x8028, 0x8029, 0x802A, 0x802B};
// The values do not ascend: PREVIOUS is 0x000100CC and NEXT is 0x000100CB. Keep the order of the
// indexes, not of the numbers.
constexpr std::uint32_t REALPLAYER_COMMANDS[] = {0x000100C8, 0x000100C9, 0x000100CC, 0x000100CB};
constexpr std::uint32_t WINAMP_COMMANDS[] = {40045, 40047, 40044, 40048};
constexpr std::uint32_t WINAMP_PAUSE = 40046;
// Same order again, used when the media option names none of the four players.
constexpr std::uint8_t MEDIA_KEYS[] = {VK_MEDIA_PLAY_PAUSE, VK_MEDIA_STOP, VK_MEDIA_PREV_TRACK, VK_MEDIA_NEXT_TRACK};

// The player takes its keys from its message queue, and needs them spaced like typed keys.
constexpr std::uint32_t ITUNES_KEY_WAIT_MS = 100;

// Key message parameters: repeat count 1, the scan code, and for a release the previous-state and
// transition bits.
constexpr std::uint32_t SPACE_DOWN = 0x00390001;
// The release value is the press value with bits 30 and 31 set: 0x00390001 | 0xC0000000 =
// 0xC0390001. The scan code, here 0x39, sits in bits 16 to 23.
constexpr std::uint32_t SPACE_UP = 0xC0390001;
constexpr std::uint32_t CONTROL_DOWN = 0x001D0001;
constexpr std::uint32_t CONTROL_UP = 0xC01D0001;
// The arrows also carry bit 24, the extended-key flag, which tells them from the numeric pad:
// 0x01000000 + 0x004B0000 + 1 = 0x014B0001.
constexpr std::uint32_t LEFT_DOWN = 0x014B0001;
constexpr std::uint32_t LEFT_UP = 0xC14B0001;
constexpr std::uint32_t RIGHT_DOWN = 0x014D0001;
constexpr std::uint32_t RIGHT_UP = 0xC14D0001;

// Windows Media Player's path may hold %NAME% references; the expanded path must fit this many units.
constexpr std::size_t MAX_PATH_UNITS = 260;

constexpr char WMP_APP_PATH[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe";
constexpr char WMP_TITLE[] = "Windows Media Player";
constexpr char ITUNES_KEY[] = "SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4";
constexpr char REALPLAYER_KEY[] = "SOFTWARE\\Clients\\Media\\RealOne Player\\shell\\open\\command";
constexpr char WINAMP_KEY[] = "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command";

// These indexes are the positions in the command and key tables, so a change of order here must be
// made in all of them. Any other code has no index, and MediaCommand then does nothing.
std::optional<std::size_t> commandIndex(FunctionCode code) {
    switch (code) {
    case FunctionCode::PLAYPAUSE:
        return 0;
    case FunctionCode::STOP:
        return 1;
    case FunctionCode::PREVIOUS:
        return 2;
    case FunctionCode::NEXT:
        return 3;
    default:
        return std::nullopt;
    }
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool containsIgnoreCase(std::string_view text, std::string_view part) {
    const auto equal = [](char a, char b) { return lowerAscii(a) == lowerAscii(b); };
    // An empty text never matches, even for an empty part, because the search then returns the end
    // at once.
    return std::search(text.begin(), text.end(), part.begin(), part.end(), equal) != text.end();
}

std::string programOfCommand(std::string_view command) {
    const std::size_t quote = command.find('"');
    if (quote == std::string_view::npos) {
        return std::string(command);
    }
    if (quote == 0) {
        const std::string_view rest = command.substr(1);
        // Without a closing quote find returns npos, and substr then takes everything that is
        // left.
        return std::string(rest.substr(0, rest.find('"')));
    }
    std::string_view before = command.substr(0, quote);
    while (!before.empty() && before.back() == ' ') {
        before.remove_suffix(1);
    }
    return std::string(before);
}

void CMediaFunction::MediaCommand(std::uint32_t mediaOption, FunctionCode code) {
    const std::optional<std::size_t> index = commandIndex(code);
    if (!index) {
        return;
    }
    if (code == FunctionCode::PREVIOUS) {
        platform::debugLogf("FUN_MEDIA_PREVIOUS");
    } else if (code == FunctionCode::NEXT) {
        platform::debugLogf("FUN_MEDIA_NEXT");
    }
    // The option is unsigned, so every value above 3 lands here and no window is looked up.
    if (mediaOption > MEDIA_WINAMP) {
        m_services.keys.KeyTap(MEDIA_KEYS[*index]);
        return;
    }
    const WindowHandle player = FindPlayer(mediaOption);
    // With no player window the command is dropped; it neither starts the player nor falls back to
    // a media key.
    if (player == 0) {
        return;
    }
    if (mediaOption == MEDIA_ITUNES) {
        PostITunesKeys(player, code);
    } else {
        SendCommand(player, mediaOption, code);
    }
}

WindowHandle CMediaFunction::FindPlayer(std::uint32_t mediaOption) const {
    Bus& bus = m_services.bus;
    switch (mediaOption) {
    case MEDIA_WMP:
        // The player has one window class for its full view and another for its skin view, so the
        // second is tried when the first is not found.
        if (const WindowHandle full = bus.findWindow("WMPlayerApp", std::nullopt)) {
            return full;
        }
        return bus.findWindow("WMP Skin Host", std::nullopt);
    case MEDIA_ITUNES:
        return bus.findWindow("iTunes", "iTunes");
    case MEDIA_REALPLAYER:
        return bus.findWindow("GeminiWindowClass", std::nullopt);
    case MEDIA_WINAMP:
        return bus.findWindow("Winamp v1.x", std::nullopt);
    default:
        return 0;
    }
}

void CMediaFunction::SendCommand(WindowHandle player, std::uint32_t mediaOption, FunctionCode code) {
    // The index is read without a check because MediaCommand has already returned for codes that
    // have none; a new caller must do the same.
    const std::size_t index = *commandIndex(code);
    std::uint32_t command = 0;
    if (mediaOption == MEDIA_WMP) {
        command = WMP_COMMANDS[index];
    } else if (mediaOption == MEDIA_REALPLAYER) {
        command = REALPLAYER_COMMANDS[index];
    } else if (code == FunctionCode::PLAYPAUSE) {
        // A reference, so the flip below is kept for the next press: from the initial false, the
        // first PLAYPAUSE sends 40045 and the second 40046.
        bool& playing = m_services.state.winampPlaying;
        command = playing ? WINAMP_PAUSE : WINAMP_COMMANDS[index];
        playing = !playing;
    } else {
        command = WINAMP_COMMANDS[index];
    }
    m_services.bus.sendMessage(player, WM_COMMAND, command, 0);
}

void CMediaFunction::PostITunesKeys(WindowHandle player, FunctionCode code) {
    KeyActions& keys = m_services.keys;
    // Both codes post the same space bar press, so STOP acts on iTunes exactly as PLAYPAUSE does.
    if (code == FunctionCode::PLAYPAUSE || code == FunctionCode::STOP) {
        PostKey(player, WM_KEYDOWN, VK_SPACE, SPACE_DOWN);
        keys.Wait(ITUNES_KEY_WAIT_MS);
        PostKey(player, WM_KEYUP, VK_SPACE, SPACE_UP);
        return;
    }
    const bool next = code == FunctionCode::NEXT;
    const std::uint8_t arrow = next ? VK_RIGHT : VK_LEFT;
    // Control goes down first and comes up last, so that the arrow falls inside the chord:
    // Ctrl+Right for NEXT, Ctrl+Left for PREVIOUS. The three waits of 100 ms add up to about 300
    // ms for each command.
    PostKey(player, WM_KEYDOWN, VK_CONTROL, CONTROL_DOWN);
    keys.Wait(ITUNES_KEY_WAIT_MS);
    PostKey(player, WM_KEYDOWN, arrow, next ? RIGHT_DOWN : LEFT_DOWN);
    keys.Wait(ITUNES_KEY_WAIT_MS);
    PostKey(player, WM_KEYUP, arrow, next ? RIGHT_UP : LEFT_UP);
    keys.Wait(ITUNES_KEY_WAIT_MS);
    PostKey(player, WM_KEYUP, VK_CONTROL, CONTROL_UP);
}

void CMediaFunction::PostKey(WindowHandle player, std::uint32_t message, std::uint8_t vk, std::uint32_t lParam) {
    m_services.bus.postMessage(player, message, vk, static_cast<LParam>(lParam));
}

void CMediaFunction::MediaOpen(std::uint32_t mediaOption) {
    switch (mediaOption) {
    case MEDIA_WMP:
        OpenWindowsMediaPlayer();
        break;
    case MEDIA_ITUNES:
        OpenRegisteredProgram(ITUNES_KEY, "path", "iTunes", false);
        break;
    case MEDIA_REALPLAYER:
        OpenRegisteredProgram(REALPLAYER_KEY, "", "realplay", true);
        break;
    case MEDIA_WINAMP:
        OpenRegisteredProgram(WINAMP_KEY, "", "winamp", true);
        break;
    default:
        break;
    }
}

void CMediaFunction::OpenWindowsMediaPlayer() {
    std::string path = expandEnvironment(RegPathKey(m_services.registry, WMP_APP_PATH).GetString(""));
    // The length is counted in UTF-16 units, not UTF-8 bytes: 259 units pass, 260 clear the path.
    // A cleared path only prevents a start; a running player is still brought forward.
    if (utf8ToUtf16(path).size() >= MAX_PATH_UNITS) {
        path.clear();
    }
    // The window is looked up by title alone here, and a running player takes precedence over
    // starting the program.
    if (const WindowHandle running = m_services.bus.findWindow(std::nullopt, WMP_TITLE)) {
        m_services.foreground.BringToFront(running);
    } else if (!path.empty()) {
        m_services.shell.open(path);
    }
}

void CMediaFunction::OpenRegisteredProgram(std::string_view key, std::string_view value, std::string_view mustContain,
                                           bool fromCommand) {
    const std::string registered = RegPathKey(m_services.registry, key).GetString(value);
    const std::string program = fromCommand ? programOfCommand(registered) : registered;
    // The check runs on the extracted program, so for a command the arguments after it cannot
    // satisfy it. An empty or foreign value fails the check and nothing is opened.
    if (containsIgnoreCase(program, mustContain)) {
        m_services.shell.open(program);
    }
}

void CMediaFunction::Search(int osVersionClass) {
    if (osVersionClass > 6) {
        // Virtual-key codes of letters equal their upper-case ASCII codes, so 'F' must stay upper
        // case: 'f' is 0x66, the code of numeric pad 6.
        m_services.keys.Chord(VK_LWIN, 'F');
    } else {
        m_services.keys.KeyTap(VK_BROWSER_SEARCH);
    }
}

} // namespace vexa
