#pragma once

#include "workbench/controls/window_message.h"

#include <QDialog>
#include <QImage>

namespace vexa {

class CBitmapBtn2;

// The full-window pictures of a skinned dialog: "<base>_mask.bmp", its background and the pictures of
// the hover and pressed faces. The dialog takes the size of its background.
struct DialogPictures {
    QImage mask;
    QImage normal;
    QImage over;
    QImage down;
    QSize size;
    // The background was missing: plain pictures stand in for it and the buttons draw faces of their own.
    bool standIn = false;
};

// Loads "<base>_mask.bmp", `normalFile`, "<base>_over.jpg" and "<base>_down.jpg" from the skin folder.
// A missing mask leaves the window rectangular. Without its background the dialog keeps `designedSize`
// (or the mask's size) with plain pictures, so that its texts and buttons still show and it can be
// answered: a window of no size is never shown, and a modal one would then wait for ever.
DialogPictures loadDialogPictures(const QString& base, const QString& normalFile, QSize designedSize);
// The plain background that stands in for a missing one.
QImage standInBackground(QSize size);

// Places `window` at the screen's top-left corner with the pictures' size and cuts it to the mask.
void takeSkinShape(QWidget& window, const DialogPictures& pictures);
// A shown button of `window` whose faces are cut from the pictures at `rect`, found by `name`.
CBitmapBtn2* addSkinButton(QWidget& window, const DialogPictures& pictures, const QRect& rect, const QString& text,
                           const QString& name);

// Enter and Escape, which a skinned window takes and drops so that only its own buttons end it: true
// (and the event accepted) for them.
bool dropsKey(QKeyEvent* event);

// A skinned modal dialog: frameless, built when it is first shown, ended only by its own buttons with 1
// for OK and 2 for CANCEL. Enter and Escape do nothing, and closing it from outside is refused.
class SkinnedDialog : public QDialog, public WindowMessageTarget {
public:
    static constexpr int RESULT_OK = 1;
    static constexpr int RESULT_CANCEL = 2;

    // The buttons that end the dialog end it; every other button's click goes to command().
    void windowMessage(QWidget* sender, const WindowMessage& message) override;

protected:
    explicit SkinnedDialog(QWidget* parent);

    // Loads pictures, creates the children and shapes the window; runs once, before the first showing.
    virtual void createWindow() = 0;
    // A click of a button that does not end the dialog.
    virtual void command(QWidget*) {}
    // The buttons that end the dialog with 1 and with 2.
    void setEndButtons(QWidget* ok, QWidget* cancel);

    // Places the window at the screen's top-left corner with the pictures' size and cuts it to the mask.
    void takeShape(const DialogPictures& pictures);
    // Paints `background` and, over it, `title` in the orange caption font, as the key editors head their
    // panels.
    void paintBackgroundAndTitle(const QImage& background, const QRect& titleArea, const QString& title);
    // A button whose faces are cut from the pictures at `rect`, found by `name`.
    CBitmapBtn2* addButton(const DialogPictures& pictures, const QRect& rect, const QString& text, const QString& name);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_created = false;
    QWidget* m_endWithOk = nullptr;
    QWidget* m_endWithCancel = nullptr;
};

} // namespace vexa
