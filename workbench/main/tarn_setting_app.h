#pragma once

// Workbench is one run of its main window. One copy runs per session: a second start ends at once,
// shows nothing and leaves the running copy as it is.

#include "platform/mutex/named_mutex.h"
#include "workbench/main/tarn_setting_dlg.h"

#include <optional>

namespace vexa {

inline constexpr char SETTING_MUTEX_NAME[] = "LANTERN_SETTING_MUTEX";

class CTarnSettingApp {
public:
    // Takes the single-instance mutex. False when another copy holds it: this copy is to end. A mutex
    // that cannot be made at all does not stop the program.
    bool InitInstance();

    // Runs the main window until it closes, by whatever means.
    void RunMainDialog(MainWindowParts parts);

    // Gives the mutex back.
    int ExitInstance();

private:
    std::optional<platform::NamedMutex> m_mutex;
};

} // namespace vexa
