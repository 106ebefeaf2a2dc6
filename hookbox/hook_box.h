#pragma once

// HookBox, the key-capture library of Workbench's key editors: "HookBox.so" beside the executable, loaded
// at run time and bound by the names of its three functions. While delivery is on, every key the user
// presses reaches the installed window as UM_HOOK_KEY (platform/bus/messages.h): the virtual-key code in
// wParam, the keystroke flags in lParam with HOOK_KEY_UP set for a release. A held key repeats its press
// with the same code and flags.
//
// A window is named by the address of the QWidget that stands for it (windowHandle() of the skinned
// controls); the message reaches that widget as a PostedMessageEvent from the event loop of the GUI thread
// (posted_message.h). The functions belong to the GUI thread. Each answers 1 when it did what was asked
// and 0 when it refused (no application, another thread, a handle that names no widget); callers may
// ignore the answer.

#include <cstdint>

namespace vexa::hookbox {

inline constexpr char LIBRARY_FILE_NAME[] = "HookBox.so";

// installhook(window): keys go to `window` from now on, replacing any earlier window.
inline constexpr char INSTALL_HOOK[] = "installhook";
// removehook(): no window receives keys until the next installhook.
inline constexpr char REMOVE_HOOK[] = "removehook";
// SetHookStatus(status): 1 delivers keys from now on, 0 stops; the status outlives removehook.
inline constexpr char SET_HOOK_STATUS[] = "SetHookStatus";

using InstallHookFunction = int (*)(std::intptr_t window);
using RemoveHookFunction = int (*)();
using SetHookStatusFunction = int (*)(std::int32_t status);

// The key-up flag of the keystroke flags, where a low-level keyboard hook has it.
inline constexpr std::intptr_t HOOK_KEY_UP = 0x80;

} // namespace vexa::hookbox
