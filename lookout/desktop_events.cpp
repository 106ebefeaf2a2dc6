/*
 * Turns the desktop's hot-key callback into a posted WM_HOTKEY for as long as the object lives.
 */
#include "lookout/desktop_events.h"

namespace vexa {

using namespace platform;

DesktopEvents::DesktopEvents(Desktop& desktop, Bus& bus) : m_desktop(desktop), m_bus(bus) {
    m_desktop.setHotKeyHandler([this](const HotKeyEvent& event) {
        m_bus.postMessage(event.receiver, WM_HOTKEY, static_cast<WParam>(event.id),
                          hotKeyLParam(event.modifiers, event.virtualKey));
    });
}

DesktopEvents::~DesktopEvents() {
    // The handler captures this object, so it must not outlast it.
    m_desktop.setHotKeyHandler({});
}

} // namespace vexa
