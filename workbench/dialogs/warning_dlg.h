#pragma once

#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/skinned_dialog.h"

namespace vexa {

// The skinned modal message box: a title and up to two lines chosen by the kind, and OK and CANCEL.
// It returns 1 for OK and 2 for CANCEL; Enter and Escape do nothing, so the buttons are the only way out.
class CWarningDlg : public SkinnedDialog {
public:
    enum Kind {
        KIND_SINGLE_KEY = 0,
        KIND_RESET_ALL = 1,
        KIND_RESET_PROFILE = 2,
        KIND_RESET_LAYER = 3,
        KIND_SELECT_ONE = 4,
        KIND_MACRO_FULL = 5
    };

    explicit CWarningDlg(QWidget* parent, TextSource texts = languageFileTexts());

    // Read once when the window is created, then set back to 0.
    int m_nKind = 0;

    // Texts shown instead of those of a kind, for a message that carries its own words (a reason).
    void SetMessage(const QString& title, const QString& line1, const QString& line2);
    // Texts of the two buttons instead of OK and CANCEL, for a question with other answers ("Try again").
    void SetButtonTexts(const QString& ok, const QString& cancel);

    const QString& title() const { return m_title; }
    const QString& line1() const { return m_line1; }
    const QString& line2() const { return m_line2; }
    CBitmapBtn2* okButton() const { return m_ok; }
    CBitmapBtn2* cancelButton() const { return m_cancel; }

protected:
    void createWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void lookUpTexts(int kind);

    TextSource m_texts;
    bool m_ownMessage = false;
    QString m_title;
    QString m_line1;
    QString m_line2;
    QString m_okText;
    QString m_cancelText;
    QImage m_normal;
    CBitmapBtn2* m_ok = nullptr;
    CBitmapBtn2* m_cancel = nullptr;
};

} // namespace vexa
