#include "workbench/dialogs/warning_dlg.h"

#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_text.h"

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

// Indexed by CWarningDlg::Kind, so the rows must keep the order of the enum: kind 3 takes RESET,
// LAYER and WANT3. nullptr marks a message of one line.
constexpr std::array<KindTexts, 6> KIND_TEXTS{{
    {"SINGLE", "SINGLE1", "SINGLE2"},
    {"RESETALL", "ALL", "WANT2"},
    {"RESET", "PROFILE", "WANT1"},
    {"RESET", "LAYER", "WANT3"},
    {"WARNING", "SELECT", nullptr},
    {"WARNING", "MAX", nullptr},
}};

} // namespace

CWarningDlg::CWarningDlg(QWidget* parent, TextSource texts) : SkinnedDialog(parent), m_texts(std::move(texts)) {}

// A kind outside the table leaves all three texts empty, so the box shows just its picture and
// buttons.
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

void CWarningDlg::SetButtonTexts(const QString& ok, const QString& cancel) {
    m_okText = ok;
    m_cancelText = cancel;
}

void CWarningDlg::createWindow() {
    if (!m_ownMessage) {
        lookUpTexts(m_nKind);
    }
    m_nKind = 0;
    const DialogPictures pictures =
        loadDialogPictures(QStringLiteral("warning"), QStringLiteral("warning_normal.jpg"), W::SIZE);
    m_normal = pictures.normal;
    const QString other = QStringLiteral("OTHER");
    const QString ok = m_okText.isEmpty() ? m_texts(other, QStringLiteral("OK")) : m_okText;
    const QString cancel = m_cancelText.isEmpty() ? m_texts(other, QStringLiteral("CANCEL")) : m_cancelText;
    m_ok = addButton(pictures, W::OK, ok, QStringLiteral("ok"));
    m_cancel = addButton(pictures, W::CANCEL, cancel, QStringLiteral("cancel"));
    setEndButtons(m_ok, m_cancel);
    takeShape(pictures);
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

} // namespace vexa
