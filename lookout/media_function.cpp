#include "lookout/media_function.h"

#include "common/settings/media_catalogue.h"
#include "platform/keys/virtual_keys.h"
#include "platform/log/debug_log.h"
#include "platform/media/media_key_taps.h"
#include "platform/shell/desktop_entry.h"

#include <optional>

namespace vexa {

using namespace platform;

namespace {

std::optional<MediaAction> actionOf(FunctionCode code) {
    switch (code) {
    case FunctionCode::PLAYPAUSE:
        return MediaAction::PlayPause;
    case FunctionCode::STOP:
        return MediaAction::Stop;
    case FunctionCode::PREVIOUS:
        return MediaAction::Previous;
    case FunctionCode::NEXT:
        return MediaAction::Next;
    default:
        return std::nullopt;
    }
}

} // namespace

WindowPlayers CMediaFunction::WindowPlayers() {
    const RegistryRoots& registry = m_services.registry;
    KeyActions& keys = m_services.keys;
    return platform::WindowPlayers({m_services.bus, m_services.shell, m_services.foreground,
                                    [&registry](std::string_view key, std::string_view value) {
                                        return RegPathKey(registry, key).GetString(value);
                                    },
                                    [&keys](std::uint32_t ms) { keys.Wait(ms); }, m_services.state});
}

void CMediaFunction::TapMediaKey(MediaAction action) {
    KeyActions& keys = m_services.keys;
    MediaKeyTaps([&keys](std::uint8_t vk) { keys.KeyTap(vk); }).command(action);
}

void CMediaFunction::MediaCommand(std::uint32_t mediaOption, FunctionCode code) {
    const std::optional<MediaAction> action = actionOf(code);
    if (!action) {
        return;
    }
    if (code == FunctionCode::PREVIOUS) {
        platform::debugLogf("FUN_MEDIA_PREVIOUS");
    } else if (code == FunctionCode::NEXT) {
        platform::debugLogf("FUN_MEDIA_NEXT");
    }
    if (mediaOption > MEDIA_LINUX) {
        TapMediaKey(*action);
        return;
    }
    if (mediaOption != MEDIA_LINUX && WindowPlayers().command(mediaOption, *action)) {
        return;
    }
    const std::string& name = mediaOption == MEDIA_LINUX ? m_services.chosenPlayer : std::string();
    if (m_services.desktop.command(*action, name)) {
        return;
    }
    // A named player that is not running is left alone, as a window player that is not found.
    if (name.empty()) {
        TapMediaKey(*action);
    }
}

void CMediaFunction::MediaOpen(std::uint32_t mediaOption) {
    if (const std::optional<WindowPlayerEntry> player = windowPlayer(mediaOption)) {
        WindowPlayers().open(mediaOption, {player->registrationKey, player->registrationValue,
                                           player->programMustContain, player->registrationIsCommand});
    } else if (mediaOption == MEDIA_LINUX) {
        OpenDesktopPlayer(m_services.chosenPlayer);
    }
}

void CMediaFunction::OpenDesktopPlayer(const std::string& name) {
    DesktopPlayers& desktop = m_services.desktop;
    if (desktop.raise(name) || name.empty()) {
        return;
    }
    const std::string id = desktop.desktopEntry(name).value_or(name);
    std::optional<DesktopEntry> entry = installedEntryOf(id, m_services.environment);
    if (!entry && id != name) {
        entry = installedEntryOf(name, m_services.environment);
    }
    if (entry) {
        m_services.shell.start({entry->program});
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
