#include "lookout/tarn_mon_app.h"

#include "lookout/lookout_ids.h"
#include "platform/mutex/named_mutex.h"

namespace vexa {

using namespace platform;

CTarnMonApp::CTarnMonApp(Bus& bus, Loop& loop, const LookoutServices& services, platform::InstallLayout layout)
    : m_bus(bus), m_loop(loop), m_services(services), m_layout(std::move(layout)) {}

bool CTarnMonApp::IsStartConfiguration(std::string_view commandLine) {
    // Only the first character counts: "1" and "10" are true, an empty line or " 1" is false.
    return commandLine.starts_with('1');
}

int CTarnMonApp::Run(std::string_view commandLine) {
    const bool startConfiguration = IsStartConfiguration(commandLine);
    NamedMutex mutex(LOOKOUT_MUTEX_NAME);
    if (mutex.alreadyExisted()) {
        if (startConfiguration) {
            const WindowHandle running = m_bus.findWindow(std::nullopt, LOOKOUT_WINDOW_TITLE);
            if (running != 0) {
                m_bus.postMessage(running, WM_COMMAND, ID_TRAY_CONFIG, 0);
            }
        }
        return 0;
    }
    m_mainWindow =
        std::make_unique<CCorvidMon>(m_bus, m_loop, m_services, LookoutSettings{m_layout, startConfiguration});
    if (!m_mainWindow->Create()) {
        m_mainWindow.reset();
        return 1;
    }
    const int code = m_loop.run();
    m_mainWindow.reset();
    return code;
}

} // namespace vexa
