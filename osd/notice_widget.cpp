#include "osd/notice_widget.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace vexa::osd {

namespace {

constexpr int FADE_MS = 350;
constexpr int PADDING_X = 30;
constexpr int PADDING_Y = 14;
constexpr int PART_GAP = 26;
// How far above the bottom of the screen the notice sits, as a share of the screen height.
constexpr double BOTTOM_MARGIN = 0.12;
const QColor PANEL_COLOUR(16, 18, 26, 222);

} // namespace

NoticeWidget::NoticeWidget() : m_fade(this, "windowOpacity") {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle("OSD notice");
    m_fadeTimer.setSingleShot(true);
    connect(&m_fadeTimer, &QTimer::timeout, this, [this] { m_fade.start(); });
    m_fade.setEndValue(0.0);
    connect(&m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);
}

void NoticeWidget::showNotice(const Notice& notice) {
    m_notice = notice;
    const qsizetype gap = notice.text.indexOf(QStringLiteral("  "));
    m_first = gap < 0 ? notice.text : notice.text.left(gap).trimmed();
    m_second = gap < 0 ? QString() : notice.text.mid(gap).trimmed();
    m_fade.stop();
    m_fade.setDuration(std::min(FADE_MS, notice.showMs));
    m_fade.setStartValue(1.0);
    setWindowOpacity(1.0);
    resize(noticeSize());
    placeOnScreen();
    show();
    update();
    m_fadeTimer.start(std::max(0, notice.showMs - m_fade.duration()));
}

QFont NoticeWidget::mainFont() const {
    QFont font(m_notice.fontName);
    font.setPointSize(m_notice.fontSize);
    font.setWeight(QFont::Bold);
    return font;
}

QFont NoticeWidget::secondFont() const {
    QFont font = mainFont();
    font.setWeight(QFont::Normal);
    return font;
}

QSize NoticeWidget::noticeSize() const {
    const QFontMetrics first(mainFont());
    const QFontMetrics second(secondFont());
    int width = first.horizontalAdvance(m_first);
    if (!m_second.isEmpty()) {
        width += PART_GAP + second.horizontalAdvance(m_second);
    }
    return {width + 2 * PADDING_X, first.height() + 2 * PADDING_Y};
}

void NoticeWidget::placeOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const int bottom = area.bottom() - static_cast<int>(area.height() * BOTTOM_MARGIN);
    move(area.center().x() - width() / 2, bottom - height());
}

void NoticeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = panel.height() / 2;
    QPainterPath outline;
    outline.addRoundedRect(panel, radius, radius);
    painter.fillPath(outline, PANEL_COLOUR);
    QColor border = m_notice.colour;
    border.setAlpha(120);
    painter.setPen(QPen(border, 1.5));
    painter.drawPath(outline);

    QRectF textArea = panel.adjusted(PADDING_X - 1, PADDING_Y - 1, -(PADDING_X - 1), -(PADDING_Y - 1));
    painter.setPen(m_notice.colour);
    painter.setFont(mainFont());
    const qreal firstWidth = QFontMetricsF(mainFont()).horizontalAdvance(m_first);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, m_first);
    if (m_second.isEmpty()) {
        return;
    }
    const qreal dividerX = textArea.left() + firstWidth + PART_GAP / 2.0;
    QColor divider = m_notice.colour;
    divider.setAlpha(110);
    painter.setPen(QPen(divider, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(dividerX, textArea.top() + textArea.height() * 0.2),
                     QPointF(dividerX, textArea.bottom() - textArea.height() * 0.2));
    painter.setPen(m_notice.colour.lighter(135));
    painter.setFont(secondFont());
    textArea.setLeft(textArea.left() + firstWidth + PART_GAP);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, m_second);
}

} // namespace vexa::osd
