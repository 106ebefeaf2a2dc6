#pragma once

#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/skinned_dialog.h"

namespace vexa {

struct ButtonRecord;

// The dialog in which a key's profile switch is set up: the target profile and layer, each with an up and
// a down arrow, and whether the switch is announced on screen. Run modally, it returns 1 for OK and 2
// for CANCEL; the owner then stores the three values in the key's record (StoreInto) or leaves it alone.
// Children: "profileUp", "profileDown", "layerUp", "layerDown", "notice", "ok", "cancel".
class CSwitchProfile : public SkinnedDialog {
public:
    // `currentLayer` is the current layer of the profile being edited; the background shows it.
    CSwitchProfile(QWidget* parent, int currentLayer, TextSource texts = languageFileTexts());

    // Set by the owner before the dialog runs. Values outside 0..9 and 0..2 are brought to the nearest
    // limit when the window is created, so that OK always stores a switch Lookout can carry out.
    int m_nTargetProfile = -1;
    int m_nTargetLayer = -1;
    int m_bShowNotice = 0;

    // The three values from a key's record, and back into it as its whole function.
    void SetFrom(const ButtonRecord& record);
    void StoreInto(ButtonRecord& record) const;

    // The texts of the profile and layer boxes.
    QString profileText() const;
    QString layerText() const;

protected:
    void createWindow() override;
    void command(QWidget* sender) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // An arrow button whose disabled face is `faded`, cut at `rect`.
    CBitmapBtn2* addArrow(const DialogPictures& pictures, const QImage& faded, const QRect& rect, const QString& name);
    void step(int& value, int delta, int last);
    void updateArrows();

    TextSource m_texts;
    int m_currentLayer;
    QImage m_normal;
    CBitmapBtn2* m_profileUp = nullptr;
    CBitmapBtn2* m_profileDown = nullptr;
    CBitmapBtn2* m_layerUp = nullptr;
    CBitmapBtn2* m_layerDown = nullptr;
    CBitmapBtn2* m_notice = nullptr;
};

} // namespace vexa
