#include "workbench/dialogs/about_dlg.h"

#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/hyperlink.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/controls/skin_text.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace vexa {
namespace {

namespace A = layout::about;

// The texts and links: a plain sans-serif face, 9 points at the usual 96 dots per inch.
constexpr int TEXT_PIXELS = 12;
const QColor TEXT_COLOUR(128, 128, 128);
constexpr quint32 LINK_COLOUR = 0x949494;
constexpr quint32 LINK_HOVER_COLOUR = 0x0E72EE;
constexpr int LINK_UNDERLINE = 2;

// One painted line: its key in the ABOUT section of the texts and the rectangle it is drawn in.
struct TextLine {
    const char* key;
    QRect area;
};

constexpr TextLine TEXT_LINES[] = {
    {"VERSION", A::VERSION_TEXT},
    {"SUPPORT", A::SUPPORT_TEXT},
    {"DISCUSS", A::DISCUSS_TEXT},
    {"COPYRIGHT", A::COPYRIGHT_TEXT},
};

} // namespace

// The shell is held by reference and passed on to the links, so it must outlive the dialog.
CAboutDlg::CAboutDlg(QWidget* parent, platform::Shell& shell, AboutLinks links, TextSource texts)
    : SkinnedDialog(parent), m_shell(shell), m_links(std::move(links)), m_texts(std::move(texts)) {
    setFont(skinFont(QStringLiteral("Sans Serif"), TEXT_PIXELS, 400));
}

void CAboutDlg::createWindow() {
    m_normal = LoadPictureHandle(GetSkinPath(QStringLiteral("about_n.png")));
    const QImage over = LoadPictureHandle(GetSkinPath(QStringLiteral("about_o.png")));
    const QImage down = LoadPictureHandle(GetSkinPath(QStringLiteral("about_d.png")));
    if (m_normal.isNull()) {
        m_normal = standInBackground(A::SIZE);
    }
    const QSize size = m_normal.size();
    setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    }

    auto* ok = new CBitmapBtn(this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->SetFaces(A::OK, m_normal, over, down, m_normal);
    ok->SetText(m_texts(QStringLiteral("MAIN"), QStringLiteral("OK")));
    auto* close = new CBitmapBtn(this);
    close->setObjectName(QStringLiteral("close"));
    close->SetFaces(A::CLOSE, m_normal, over, down, m_normal);
    ok->show();
    close->show();
    setEndButtons(ok, close);

    addLink(A::SUPPORT_LINK, m_links.support, QStringLiteral("supportLink"));
    addLink(A::FORUM_LINK, m_links.forum, QStringLiteral("forumLink"));
}

CHyperLink* CAboutDlg::addLink(const QRect& area, const QString& address, const QString& name) {
    auto* link = new CHyperLink(this, m_shell);
    link->setObjectName(name);
    link->setGeometry(area);
    link->SetColours(LINK_COLOUR, LINK_COLOUR, LINK_HOVER_COLOUR);
    link->SetUnderline(LINK_UNDERLINE);
    link->SetURL(address);
    link->show();
    return link;
}

void CAboutDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_normal);
    painter.setFont(font());
    painter.setPen(TEXT_COLOUR);
    // The texts are looked up again at each repaint, not stored.
    for (const TextLine& line : TEXT_LINES) {
        painter.drawText(line.area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         m_texts(QStringLiteral("ABOUT"), QString::fromLatin1(line.key)));
    }
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    m_drag.press(*event);
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* event) {
    m_drag.move(*event);
}

void CAboutDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release(*event);
}

} // namespace vexa
