#include "workbench/main/tarn_setting_app.h"

#include <QEventLoop>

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
    // Shown as a window of its own, not as a modal dialog: nothing stands below it to block, and a window
    // manager would mark it modal and treat it as a dialog of some other window.
    QEventLoop run;
    QObject::connect(dialog.get(), &QDialog::finished, &run, &QEventLoop::quit);
    dialog->show();
    run.exec();
}

int CTarnSettingApp::ExitInstance() {
    m_mutex.reset();
    return 0;
}

} // namespace vexa
