#pragma once

#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/skinned_dialog.h"

namespace vexa {

struct ButtonRecord;

// The dialog in which the user chooses the program a key starts: BROWSE opens an Open dialog of programs,
// and the dialog shows the chosen program's description and path. Run modally, it returns 1 for OK and
// 2 for CANCEL; the owner then stores path and description in the key's record (StoreInto) or leaves
// it alone. Children: "browse", "ok", "cancel".
class CLaunchProgram : public SkinnedDialog {
public:
    explicit CLaunchProgram(QWidget* parent, TextSource texts = languageFileTexts());

    // Set by the owner before the dialog runs; BROWSE replaces both.
    QString m_strPath;
    QString m_strDescription;

    // Path and description from a key's record, and back into it as its whole function.
    void SetFrom(const ButtonRecord& record);
    void StoreInto(ButtonRecord& record) const;

protected:
    void createWindow() override;
    void command(QWidget* sender) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void browse();

    TextSource m_texts;
    QImage m_normal;
    CBitmapBtn2* m_browse = nullptr;
};

} // namespace vexa
