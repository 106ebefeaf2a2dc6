#include "workbench/dialogs/warning_dlg.h"

#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/mask_region.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/controls/skin_text.h"
#include "workbench/controls/skin_window.h"

#include <QKeyEvent>
#include <QPainter>

#include <array>

namespace vexa {
namespace {

namespace W = layout::warning;

struct KindTexts {
    const char* title;
    const char* line1;
    const char* line2;
};

constexpr std::array<KindTexts, 6> KIND_TEXTS{{
    {"SINGLE", "SINGLE1", "SINGLE2"},
    {"RESETALL", "ALL", "WANT2"},
    {"RESET", "PROFILE", "WANT1"},
    {"RESET", "LAYER", "WANT3"},
    {"WARNING", "SELECT", nullptr},
    {"WARNING", "MAX", nullptr},
}};

} // namespace

CWarningDlg::CWarningDlg(QWidget* parent, TextSource texts)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_texts(std::move(texts)) {
    prepareSkinnedPainting(this);
    setModal(true);
}

void CWarningDlg::lookUpTexts(int kind) {
    m_title.clear();
    m_line1.clear();
    m_line2.clear();
    if (kind < 0 || kind >= static_cast<int>(KIND_TEXTS.size())) {
        return;
    }
    const KindTexts& keys = KIND_TEXTS[static_cast<size_t>(kind)];
    const QString section = QStringLiteral("WARNING");
    m_title = m_texts(section, QString::fromLatin1(keys.title));
    m_line1 = m_texts(section, QString::fromLatin1(keys.line1));
    if (keys.line2 != nullptr) {
        m_line2 = m_texts(section, QString::fromLatin1(keys.line2));
    }
}

void CWarningDlg::SetMessage(const QString& title, const QString& line1, const QString& line2) {
    m_title = title;
    m_line1 = line1;
    m_line2 = line2;
    m_ownMessage = true;
}

void CWarningDlg::createWindow() {
    if (!m_ownMessage) {
        lookUpTexts(m_nKind);
    }
    m_nKind = 0;
    QImage mask;
    QSize size;
    LoadPictureFile(GetSkinPath(QStringLiteral("warning_mask.bmp")), mask, size);
    LoadPictureFile(GetSkinPath(QStringLiteral("warning_normal.jpg")), m_normal, size);
    const QImage over = LoadPictureHandle(GetSkinPath(QStringLiteral("warning_over.jpg")));
    const QImage down = LoadPictureHandle(GetSkinPath(QStringLiteral("warning_down.jpg")));
    setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);

    const QString other = QStringLiteral("OTHER");
    m_ok = new CBitmapBtn2(this);
    m_ok->SetFaces(m_normal, over, down, m_normal, W::OK);
    m_ok->SetText(m_texts(other, QStringLiteral("OK")));
    m_cancel = new CBitmapBtn2(this);
    m_cancel->SetFaces(m_normal, over, down, m_normal, W::CANCEL);
    m_cancel->SetText(m_texts(other, QStringLiteral("CANCEL")));
    m_ok->show();
    m_cancel->show();
    applyWindowRegion(this, CreateRegionFromMask(mask));
}

void CWarningDlg::showEvent(QShowEvent* event) {
    if (!m_created) {
        m_created = true;
        createWindow();
    }
    QDialog::showEvent(event);
}

void CWarningDlg::windowMessage(QWidget* sender, const WindowMessage& message) {
    if (message.message != WM_COMMAND) {
        return;
    }
    if (sender == m_ok) {
        done(RESULT_OK);
    } else if (sender == m_cancel) {
        done(RESULT_CANCEL);
    }
}

void CWarningDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_normal);
    painter.setFont(skinFont(QString::fromLatin1(FACE_CAPTION), 18, 700));
    painter.setPen(Qt::black);
    drawSingleLine(painter, W::TITLE, m_title, Qt::AlignLeft);
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 16, 400));
    painter.setPen(Qt::white);
    drawSingleLine(painter, W::LINE1, m_line1, Qt::AlignLeft);
    drawSingleLine(painter, W::LINE2, m_line2, Qt::AlignLeft);
}

void CWarningDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Only OK and CANCEL answer the question.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CWarningDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
}

} // namespace vexa
