/*
 * Takes an event word through up to four stages: control words, the end of a hold macro, the slot
 * lookup, and the function of the slot's record. The settings image is read anew for each word, so
 * a reload or profile switch counts from the next key. The function objects are built for each
 * call, but they share m_keys with the macro player.
 */
#include "lookout/function_dispatcher.h"

#include "common/keyboard/key_code_tables.h"
#include "common/settings/function_catalogue.h"
#include "lookout/basic_function.h"
#include "lookout/function_ids.h"
#include "lookout/lookout_ids.h"
#include "lookout/mouse_function.h"
#include "platform/log/debug_log.h"
#include "platform/text/code_page.h"

#include <string>

namespace vexa {

namespace {

// ProgramPath up to its terminating zero, or its whole field when a damaged record has none.
std::string programPathOf(const ButtonRecord& record) {
    return platform::utf16ToUtf8(fieldText(record.ProgramPath));
}

} // namespace

// m_macros is built from m_keys, so m_keys has to stay declared before it in the class.
CFunctionDispatcher::CFunctionDispatcher(const FunctionEnvironment& environment)
    : m_environment(environment), m_keys(environment.input, environment.loop, environment.stop),
      m_macros(m_keys, environment.timers, environment.settings) {}

void CFunctionDispatcher::ProcessMouseEvent(std::uint32_t eventWord) {
    platform::debugLogf("ProcessMouseEvent GetData:%X", eventWord);
    if (ControlWord(eventWord)) {
        return;
    }
    // Done before the slot lookup, so that it also happens for a word that has no slot and returns
    // below.
    m_macros.StopHoldOnRelease(eventWord);
    const int slot = slotOfKeyCode(m_environment.settings.Language, eventWord);
    if (slot < 0) {
        return;
    }
    platform::debugLogf("GetButton:%X", static_cast<unsigned>(slot));
    ExecuteButton(activeRecord(m_environment.settings, slot), slot);
}

// The words that stop a toggle macro or ask for the tray icon; true when the word was one of them.
bool CFunctionDispatcher::ControlWord(std::uint32_t word) {
    if (word == EVENT_STOP_TOGGLE) {
        m_macros.StopToggleTimer();
        return true;
    }
    // The word is used up here, so the key that stops its toggle macro does not go on to
    // ExecuteButton and start it again.
    if (m_macros.StopToggleByItsKey(word)) {
        return true;
    }
    if (word == EVENT_TRAY_ADD) {
        m_environment.tray.AddTrayIcon();
        // The auto-switch check goes with the icon: adding the icon starts its timer, deleting the
        // icon stops it.
        m_environment.timers.SetTimer(TIMER_AUTOSWITCH, AUTOSWITCH_INTERVAL_MS);
        return true;
    }
    if (word == EVENT_TRAY_DELETE) {
        m_environment.tray.DeleteTrayIcon();
        m_environment.timers.KillTimer(TIMER_AUTOSWITCH);
        return true;
    }
    return false;
}

// The record is taken by value, so a profile switch during the function cannot change it midway. A
// running toggle macro ends first, whatever the new function is.
void CFunctionDispatcher::ExecuteButton(ButtonRecord record, int slot) {
    m_macros.EndToggle();
    const auto code = static_cast<FunctionCode>(record.FunctionCode);
    CBasicFunction basic(m_keys, m_environment.shell, m_environment.registry, m_environment.foreground);
    CMouseFunction mouse(m_keys);
    // m_media belongs to the dispatcher, not to this short-lived object, so the window player's
    // state lasts from one key to the next.
    CMediaFunction media({m_keys, m_environment.bus, m_environment.shell, m_environment.registry,
                          m_environment.foreground, m_media, m_environment.desktopPlayers, m_environment.chosenPlayer,
                          m_environment.environment});
    switch (code) {
    case FunctionCode::SINGLEKEY:
        // Only the first event of the record is used.
        m_keys.SendKeyEvent(record.Events[0].Key, 0);
        m_keys.SendKeyEvent(record.Events[0].Key, 1);
        return;
    case FunctionCode::MACRO:
        m_macros.PlayMacro(record, slot);
        return;
    case FunctionCode::PROFILE:
        m_environment.switcher.SwitchProfile(record.TargetProfile, record.TargetLayer, record.ShowNotice);
        return;
    case FunctionCode::APP:
        m_environment.shell.open(programPathOf(record));
        return;
    case FunctionCode::PLAYPAUSE:
    case FunctionCode::STOP:
    case FunctionCode::PREVIOUS:
    case FunctionCode::NEXT:
        media.MediaCommand(m_environment.settings.MediaOption, code);
        return;
    case FunctionCode::OPEN:
        media.MediaOpen(m_environment.settings.MediaOption);
        return;
    case FunctionCode::SEARCH:
        media.Search(m_environment.osVersionClass);
        return;
    case FunctionCode::LOCK_PC:
        // This goes through the key download, where the argument 1 sets it apart from the 0 that a
        // settings reload passes.
        m_environment.keys.SendButtonSetting(1);
        return;
    default:
        // The mouse functions are tried first; false from Run passes the code on to the basic
        // functions.
        if (!mouse.Run(code)) {
            basic.Run(code);
        }
        return;
    }
}

} // namespace vexa
