#pragma once

#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/skinned_dialog.h"

#include <QFutureWatcher>

#include <functional>
#include <string>

namespace vexa {

struct ButtonRecord;

// The dialog in which the user chooses the program a key starts: BROWSE opens an Open dialog of programs,
// and the dialog shows the chosen program's description and path. Run modally, it returns 1 for OK and
// 2 for CANCEL; the owner then stores path and description in the key's record (StoreInto) or leaves
// it alone. Children: "browse", "ok", "cancel".
//
// A description can take a while to find (a program is named by whichever of the desktop's entries runs
// it), so it is looked up on another thread while the dialog goes on painting and answering, and shown
// when it is there.
class CLaunchProgram : public SkinnedDialog {
public:
    // A chosen program's description, from its path in the file system's encoding.
    using DescriptionLookup = std::function<std::u16string(const std::string& path)>;

    explicit CLaunchProgram(QWidget* parent, TextSource texts = languageFileTexts(),
                            DescriptionLookup describe = programDescription());
    ~CLaunchProgram() override;

    // The platform's description of a program (platform/shell).
    static DescriptionLookup programDescription();

    // Set by the owner before the dialog runs; BROWSE replaces both.
    QString m_strPath;
    QString m_strDescription;

    // Path and description from a key's record, and back into it as its whole function.
    void SetFrom(const ButtonRecord& record);
    // Waits for the description of a program chosen just before, so that it is stored with it.
    void StoreInto(ButtonRecord& record);

    // Whether the description of the chosen program is not shown yet.
    bool DescriptionPending() const { return !m_lookupShown; }

protected:
    void createWindow() override;
    void command(QWidget* sender) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void browse();
    void showDescription();

    TextSource m_texts;
    DescriptionLookup m_describe;
    QFutureWatcher<std::u16string> m_lookup;
    bool m_lookupShown = true; // the finished lookup's description is in m_strDescription
    QImage m_normal;
    CBitmapBtn2* m_browse = nullptr;
};

} // namespace vexa
