/*
 * Provides the shared behaviour of frameless, picture-skinned modal dialogs. On the first show it
 * calls the derived class's createWindow, which loads pictures, adds buttons, names the two end
 * buttons and takes the window's shape. Button clicks then arrive in windowMessage, which ends the
 * dialog or passes the sender to command(). Return, Enter, Escape and close requests are
 * swallowed, so they do not end the dialog.
 */
#include "workbench/dialogs/skinned_dialog.h"

#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/mask_region.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_path.h"
#include "workbench/controls/skin_text.h"
#include "workbench/controls/skin_window.h"

#include <QKeyEvent>
#include <QPainter>

namespace vexa {

// The mask, over and down files share the base name: base "x" gives x_mask.bmp, x_over.jpg and
// x_down.jpg.
DialogPictures loadDialogPictures(const QString& base, const QString& normalFile) {
    DialogPictures pictures;
    LoadPictureFile(GetSkinPath(base + QStringLiteral("_mask.bmp")), pictures.mask, pictures.size);
    LoadPictureFile(GetSkinPath(normalFile), pictures.normal, pictures.size);
    pictures.over = LoadPictureHandle(GetSkinPath(base + QStringLiteral("_over.jpg")));
    pictures.down = LoadPictureHandle(GetSkinPath(base + QStringLiteral("_down.jpg")));
    return pictures;
}

SkinnedDialog::SkinnedDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    prepareSkinnedPainting(this);
    setModal(true);
}

// Places the window at the origin, fixes it to the picture size and cuts its outline from the
// mask. A caller that wants another position has to move it afterwards.
void takeSkinShape(QWidget& window, const DialogPictures& pictures) {
    window.setGeometry(QRect(QPoint(0, 0), pictures.size));
    window.setFixedSize(pictures.size);
    applyWindowRegion(&window, CreateRegionFromMask(pictures.mask));
}

CBitmapBtn2* addSkinButton(QWidget& window, const DialogPictures& pictures, const QRect& rect, const QString& text,
                           const QString& name) {
    auto* button = new CBitmapBtn2(&window);
    button->setObjectName(name);
    // The normal picture appears twice because it also stands in as the last face.
    button->SetFaces(pictures.normal, pictures.over, pictures.down, pictures.normal, rect);
    button->SetText(text);
    button->show();
    return button;
}

void SkinnedDialog::paintBackgroundAndTitle(const QImage& background, const QRect& titleArea, const QString& title) {
    // A COLORREF holds blue, green and red from high to low byte, so this is red 255, green 175,
    // blue 0.
    constexpr quint32 ORANGE = 0x00AFFF;
    QPainter painter(this);
    painter.drawImage(0, 0, background);
    painter.setFont(skinFont(QString::fromLatin1(FACE_CAPTION), 18, 700));
    painter.setPen(colorFromColorRef(ORANGE));
    drawSingleLine(painter, titleArea, title, Qt::AlignLeft);
}

void SkinnedDialog::takeShape(const DialogPictures& pictures) {
    takeSkinShape(*this, pictures);
}

CBitmapBtn2* SkinnedDialog::addButton(const DialogPictures& pictures, const QRect& rect, const QString& text,
                                      const QString& name) {
    return addSkinButton(*this, pictures, rect, text, name);
}

// Only the pointers are stored; a click is compared with them later.
void SkinnedDialog::setEndButtons(QWidget* ok, QWidget* cancel) {
    m_endWithOk = ok;
    m_endWithCancel = cancel;
}

// Handles button clicks only. The end buttons are checked first, so a derived command() sees just
// the other senders.
void SkinnedDialog::windowMessage(QWidget* sender, const WindowMessage& message) {
    if (message.message != WM_COMMAND || sender == nullptr) {
        return;
    }
    if (sender == m_endWithOk) {
        done(RESULT_OK);
    } else if (sender == m_endWithCancel) {
        done(RESULT_CANCEL);
    } else {
        command(sender);
    }
}

void SkinnedDialog::showEvent(QShowEvent* event) {
    // Building waits for the first show because a virtual call from the constructor would not
    // reach the derived createWindow. The flag keeps a second show from adding the buttons again.
    if (!m_created) {
        m_created = true;
        createWindow();
    }
    QDialog::showEvent(event);
}

// Returns true for the keys to swallow. Accepting the event also keeps it from travelling on to
// the parent widget.
bool dropsKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return true;
    default:
        return false;
    }
}

void SkinnedDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Escape and press the default button on Return or Enter; other keys
    // keep their usual handling.
    if (!dropsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}

void SkinnedDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open when the system asks it to close; the end buttons
    // use done() instead.
    event->ignore();
}

} // namespace vexa
