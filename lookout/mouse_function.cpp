/*
 * Translates a mouse function code into injected mouse events, a press and release pair for a
 * button or a single event for a wheel step. The result tells the caller whether the code was a
 * mouse function at all.
 */
#include "lookout/mouse_function.h"

namespace vexa {

using namespace platform;

bool CMouseFunction::Run(FunctionCode code) {
    switch (code) {
    case FunctionCode::LEFT_BUTTON:
        Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0);
        return true;
    case FunctionCode::RIGHT_BUTTON:
        Click(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0);
        return true;
    case FunctionCode::MIDDLE_BUTTON:
    case FunctionCode::MIDDLE_BUTTON2:
        Click(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0);
        return true;
    case FunctionCode::FORWARD_BUTTON:
        // Both side buttons share the X flags; the data value tells them apart, XBUTTON2 for
        // forward and XBUTTON1 for back.
        Click(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2);
        return true;
    case FunctionCode::BACK_BUTTON:
        Click(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1);
        return true;
    case FunctionCode::SCROLL_UP:
        m_keys.MouseEvent(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
        return true;
    case FunctionCode::SCROLL_DOWN:
        // The sign gives the direction: positive turns the wheel up, negative down, one notch per
        // call.
        m_keys.MouseEvent(MOUSEEVENTF_WHEEL, -WHEEL_DELTA);
        return true;
    default:
        return false;
    }
}

void CMouseFunction::Click(std::uint32_t downFlag, std::uint32_t upFlag, std::int32_t data) {
    // The release repeats the data of the press, so that an X button is released as the same
    // button.
    m_keys.MouseEvent(downFlag, data);
    m_keys.MouseEvent(upFlag, data);
}

} // namespace vexa
