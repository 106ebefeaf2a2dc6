#pragma once

// The modal windows the main window runs. Tests hand in preset answers, so no test waits in a modal loop.

#include "common/settings/settings_block.h"
#include "workbench/main/menu_pick.h"

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace vexa {

struct ProgramChoice {
    std::u16string path;
    std::u16string title;
};

class MainDialogs {
public:
    virtual ~MainDialogs() = default;
    // The warning dialog of `kind`: 1 for OK, 2 for CANCEL.
    virtual int warning(QWidget* owner, int kind) = 0;
    // The profile-switch dialog, preset with `target`; nothing when it ends with CANCEL.
    virtual std::optional<ProfileTarget> profileSwitch(QWidget* owner, const SettingsBlock& settings,
                                                       const ProfileTarget& target) = 0;
    // The program-launch dialog, preset with a program; nothing when it ends with CANCEL.
    virtual std::optional<ProgramChoice> programLaunch(QWidget* owner, const ProgramChoice& program) = 0;
    // Tells the person that the settings were not saved, and why.
    virtual void saveFailed(QWidget* owner, const QString& reason) = 0;
};

// The skinned dialogs themselves.
class SkinnedDialogs : public MainDialogs {
public:
    int warning(QWidget* owner, int kind) override;
    std::optional<ProfileTarget> profileSwitch(QWidget* owner, const SettingsBlock& settings,
                                               const ProfileTarget& target) override;
    std::optional<ProgramChoice> programLaunch(QWidget* owner, const ProgramChoice& program) override;
    void saveFailed(QWidget* owner, const QString& reason) override;
};

} // namespace vexa
