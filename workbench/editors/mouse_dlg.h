#pragma once

#include "common/settings/function_catalogue.h"
#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/skinned_dialog.h"

#include <array>

namespace vexa {

class CRgnButton;

// The panel that gives a key a mouse function: a picture of a mouse whose two buttons, middle button and
// wheel directions are region buttons acting as one group of radio buttons. OK sends UM_MOUSE_NOTIFY with
// NOTIFY_APPLY to the parent, which stores m_nFunction, and posts NOTIFY_CLOSE; CANCEL only posts
// NOTIFY_CLOSE. Children: "mouse left", "mouse right", "mouse up", "mouse middle", "mouse down", "ok",
// "cancel".
class CMouseDlg : public SkinnedDialog {
public:
    explicit CMouseDlg(QWidget* parent, TextSource texts = languageFileTexts());

    // The chosen function; each showing starts with the left button.
    FunctionCode m_nFunction = FunctionCode::NONE;

    CRgnButton* picture(FunctionCode function) const;

protected:
    void createWindow() override;
    void command(QWidget* sender) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void choose(FunctionCode function);

    TextSource m_texts;
    QImage m_normal;
    std::array<CRgnButton*, 5> m_pictures{};
    QWidget* m_ok = nullptr;
    QWidget* m_cancel = nullptr;
};

} // namespace vexa
