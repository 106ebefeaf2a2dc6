#pragma once

// The switch notice on screen, through the display program "OSD" in the library folder of the installation (window
// "OSDMain"). The program is started on demand: up to five attempts, 500 ms apart, each of which blocks the main
// window's thread through the loop.

#include "common/messages/notice_block.h"
#include "lookout/services.h"
#include "platform/bus/bus.h"
#include "platform/runtime/install_layout.h"

#include <string>

namespace vexa {

inline constexpr char OSD_PROGRAM[] = "OSD";
inline constexpr int OSD_START_ATTEMPTS = 5;
inline constexpr std::uint32_t OSD_START_WAIT_MS = 500;

class NoticeDisplay {
public:
    virtual ~NoticeDisplay() = default;
    virtual void ShowOsdText(const std::u16string& text) = 0;
};

class OsdNotice : public NoticeDisplay {
public:
    OsdNotice(platform::Bus& bus, platform::Loop& loop, ProgramStarter& starter, platform::InstallLayout layout);

    // Gives up silently when the display program's window does not appear.
    void ShowOsdText(const std::u16string& text) override;

private:
    platform::WindowHandle findOrStartDisplay();

    platform::Bus& m_bus;
    platform::Loop& m_loop;
    ProgramStarter& m_starter;
    platform::InstallLayout m_layout;
};

} // namespace vexa
