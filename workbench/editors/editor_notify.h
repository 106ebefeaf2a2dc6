#pragma once

// What the key editors tell the main window, their parent: UM_SINGLEKEY_NOTIFY, UM_MOUSE_NOTIFY or
// UM_MACRO_NOTIFY (workbench/panel_messages.h) with one of these in the first parameter. The main window
// answers APPLY by storing the editor's result in the current key's record (editor_records.h) and saving.

#include <QtGlobal>

namespace vexa {

inline constexpr quintptr NOTIFY_CLOSE = 16;
inline constexpr quintptr NOTIFY_APPLY = 0x3400;
// Single-key dialog; the second parameter is the newly pressed key, which the main window gives the dialog
// back (CSinglekeyDlg::ConfirmReplacement) when the user confirms the warning of kind 0.
inline constexpr quintptr NOTIFY_CONFIRM = 0x3402;
// Macro editor: show the warning of kind 4 (select one event) or 5 (the macro is full).
inline constexpr quintptr NOTIFY_SELECT_ONE = 0x611;
inline constexpr quintptr NOTIFY_MACRO_FULL = 0x612;

} // namespace vexa
