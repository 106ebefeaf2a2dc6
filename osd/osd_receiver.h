#pragma once

// The display program's window "OSDMain" on the bus: one notice per WM_COPYDATA, the end on WM_CLOSE.

#include "osd/notice_widget.h"
#include "platform/bus/bus.h"

namespace vexa::osd {

inline constexpr char OSD_WINDOW_CLASS[] = "OSDMain";

class OsdReceiver : public platform::MessageTarget {
public:
    OsdReceiver(platform::Loop& loop, NoticeWidget& widget);

    // 1 when a notice was taken, 0 when the block was not one.
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

private:
    platform::LResult onCopyData(const platform::CopyDataBlock& block);

    platform::Loop& m_loop;
    NoticeWidget& m_widget;
};

} // namespace vexa::osd
