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

namespace {

// The stand-in background: a mid grey on which both the white and the black texts of the dialogs read.
constexpr QRgb STAND_IN_BODY = qRgb(112, 112, 112);
constexpr QRgb STAND_IN_BUTTON = qRgb(200, 200, 200);
constexpr QRgb STAND_IN_PRESSED = qRgb(150, 150, 150);
constexpr QRgb STAND_IN_EDGE = qRgb(40, 40, 40);
constexpr QRgb STAND_IN_HOVER_EDGE = qRgb(255, 175, 0);

QImage plainPicture(QSize size, QRgb colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// A framed face for a button of a dialog whose pictures are missing, so the button shows where it is.
QImage standInFace(QSize size, QRgb fill, QRgb edge) {
    QImage face = plainPicture(size, fill);
    QPainter painter(&face);
    painter.setPen(QColor(edge));
    painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    return face;
}

} // namespace

DialogPictures loadDialogPictures(const QString& base, const QString& normalFile, QSize designedSize) {
    DialogPictures pictures;
    pictures.mask = LoadPictureHandle(GetSkinPath(base + QStringLiteral("_mask.bmp")));
    pictures.normal = LoadPictureHandle(GetSkinPath(normalFile));
    pictures.over = LoadPictureHandle(GetSkinPath(base + QStringLiteral("_over.jpg")));
    pictures.down = LoadPictureHandle(GetSkinPath(base + QStringLiteral("_down.jpg")));
    if (!pictures.normal.isNull()) {
        pictures.size = pictures.normal.size();
        return pictures;
    }
    pictures.size = pictures.mask.isNull() ? designedSize : pictures.mask.size();
    pictures.normal = standInBackground(pictures.size);
    pictures.standIn = true;
    return pictures;
}

QImage standInBackground(QSize size) {
    return plainPicture(size, STAND_IN_BODY);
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
    if (pictures.standIn) {
        const QImage normal = standInFace(rect.size(), STAND_IN_BUTTON, STAND_IN_EDGE);
        button->SetFaces(normal, standInFace(rect.size(), STAND_IN_BUTTON, STAND_IN_HOVER_EDGE),
                         standInFace(rect.size(), STAND_IN_PRESSED, STAND_IN_HOVER_EDGE), normal,
                         QRect(QPoint(0, 0), rect.size()));
        button->setGeometry(rect);
    } else {
        button->SetFaces(pictures.normal, pictures.over, pictures.down, pictures.normal, rect);
    }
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
