#pragma once

// What the key editors tell the main window, their parent: UM_SINGLEKEY_NOTIFY, UM_MOUSE_NOTIFY or
// UM_MACRO_NOTIFY (workbench/panel_messages.h) with NOTIFY_CLOSE, NOTIFY_APPLY, NOTIFY_SELECT_ONE or
// NOTIFY_MACRO_FULL (workbench/controls/window_message.h), or the one below, in the first parameter. The
// main window answers APPLY by storing the editor's result in the current key's record (editor_records.h)
// and saving.

#include "workbench/controls/window_message.h"

#include <QtGlobal>

namespace vexa {

// Single-key dialog; the second parameter is the newly pressed key, which the main window gives the dialog
// back (CSinglekeyDlg::ConfirmReplacement) when the user confirms the warning of kind 0.
inline constexpr quintptr NOTIFY_CONFIRM = 0x3402;

} // namespace vexa
