/*
 * Runs the warning box modally over the owner window, either for a numbered kind, whose exec
 * result goes back to the caller, or with a message of its own.
 */
#include "workbench/main/main_dialogs.h"

#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/warning_dlg.h"

namespace vexa {

int SkinnedDialogs::warning(QWidget* owner, int kind) {
    CWarningDlg dialog(owner);
    dialog.m_nKind = kind;
    return dialog.exec();
}

std::optional<ProfileTarget> SkinnedDialogs::profileSwitch(QWidget*, const SettingsBlock&, const ProfileTarget&) {
    return std::nullopt;
}

std::optional<ProgramChoice> SkinnedDialogs::programLaunch(QWidget*, const ProgramChoice&) {
    return std::nullopt;
}

void SkinnedDialogs::saveFailed(QWidget* owner, const QString& reason) {
    const TextSource texts = languageFileTexts();
    CWarningDlg dialog(owner);
    // Both fixed texts are looked up under WARNING at each call, while the reason is passed on as
    // the caller worded it. The result of exec is dropped, as there is nothing to choose.
    dialog.SetMessage(texts(QStringLiteral("WARNING"), QStringLiteral("WARNING")),
                      texts(QStringLiteral("WARNING"), QStringLiteral("SAVE")), reason);
    dialog.exec();
}

} // namespace vexa
