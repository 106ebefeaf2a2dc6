#pragma once

// The windows of one program. It is the whole bus of a test that runs every party in one process, and
// the part of the socket bus that serves the program's own windows.

#include "platform/bus/bus.h"

#include <map>
#include <mutex>

namespace vexa::platform {

class LocalBus : public Bus {
public:
    explicit LocalBus(Loop& loop);

    WindowHandle createWindow(MessageTarget& window, std::string_view className, std::string_view title) override;
    void destroyWindow(WindowHandle window) override;
    WindowHandle findWindow(const std::optional<std::string>& className,
                            const std::optional<std::string>& title) override;
    bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
    LResult sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
    LResult sendCopyData(WindowHandle window, WindowHandle from, std::uintptr_t identifier,
                         std::span<const std::byte> data) override;

    bool isWindow(WindowHandle window) const;
    Loop& loop() const { return m_loop; }

private:
    struct Entry {
        MessageTarget* target;
        std::string className;
        std::string title;
    };

    MessageTarget* targetOf(WindowHandle window) const;

    Loop& m_loop;
    mutable std::mutex m_mutex;
    std::map<WindowHandle, Entry> m_windows; // ordered by creation
    std::uint32_t m_lastCounter = 0;
};

} // namespace vexa::platform
