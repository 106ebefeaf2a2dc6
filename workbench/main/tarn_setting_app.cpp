#include "workbench/main/tarn_setting_app.h"

namespace vexa {

bool CTarnSettingApp::InitInstance() {
    m_mutex.emplace(SETTING_MUTEX_NAME);
    if (m_mutex->alreadyExisted()) {
        m_mutex.reset();
        return false;
    }
    return true;
}

void CTarnSettingApp::RunMainDialog(MainWindowParts parts) {
    // About 5 MB with its pictures and buttons, so it lives on the heap for the run.
    auto dialog = std::make_unique<CTarnSettingDlg>(std::move(parts));
    dialog->exec();
}

int CTarnSettingApp::ExitInstance() {
    m_mutex.reset();
    return 0;
}

} // namespace vexa
