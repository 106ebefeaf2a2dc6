/*
 * Posts a WM_HOTKEY to the registering window for each press; the handler captures this object, so
 * the destructor has to take it away.
 */
#include "lookout/desktop_events.h"

namespace vexa {

using namespace platform;

DesktopEvents::DesktopEvents(HotKeys& hotKeys, Bus& bus) : m_hotKeys(hotKeys), m_bus(bus) {
    m_hotKeys.setHotKeyHandler([this](const HotKeyEvent& event) {
        m_bus.postMessage(event.receiver, WM_HOTKEY, static_cast<WParam>(event.id),
                          hotKeyLParam(event.modifiers, event.virtualKey));
    });
}

DesktopEvents::~DesktopEvents() {
    m_hotKeys.setHotKeyHandler({});
}

} // namespace vexa
