/*
 * Draws one notice at a time and takes it through two timed phases. showNotice splits the text,
 * sizes and places the window and starts TIMER_SHOWN; its tick leads to startFade, which hands
 * over to TIMER_FADE, and fadeStep lowers the opacity until the window is hidden. noticeSize and
 * paintEvent use the same fonts, paddings and gap, so a change to the layout has to be made in
 * both.
 */
#include "osd/notice_widget.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace vexa::osd {

namespace {

constexpr int FADE_MS = 350;
// The fade's opacity is set again at about the screen's refresh rate.
constexpr std::uint32_t FADE_STEP_MS = 16;
constexpr platform::WParam TIMER_SHOWN = 1;
constexpr platform::WParam TIMER_FADE = 2;
constexpr int PADDING_X = 30;
constexpr int PADDING_Y = 14;
constexpr int PART_GAP = 26;
// How far above the bottom of the screen the notice sits, as a share of the screen height.
constexpr double BOTTOM_MARGIN = 0.12;
const QColor PANEL_COLOUR(16, 18, 26, 222);

} // namespace

NoticeWidget::NoticeWidget(platform::Loop& loop) : m_loop(loop) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle("OSD notice");
}

NoticeWidget::~NoticeWidget() {
    // The loop holds a plain pointer to this object, and a later tick would reach a destroyed
    // widget.
    m_loop.killTimers(this);
}

void NoticeWidget::showNotice(const Notice& notice) {
    m_notice = notice;
    // The first pair of blanks divides the text: "Work  Layer 2" gives "Work" and "Layer 2".
    // Without a pair the whole text is the first part and the second stays empty.
    const qsizetype gap = notice.text.indexOf(QStringLiteral("  "));
    m_first = gap < 0 ? notice.text : notice.text.left(gap).trimmed();
    m_second = gap < 0 ? QString() : notice.text.mid(gap).trimmed();
    // A fade still running from the previous notice would go on dimming the new one and hide it
    // early.
    m_loop.KillTimer(this, TIMER_FADE);
    // The fade is part of the requested time: 2000 ms gives 1650 ms at full opacity and 350 ms of
    // fading, while 200 ms gives no full phase and a fade of 200 ms.
    m_fadeMs = std::clamp(notice.showMs, 0, FADE_MS);
    setWindowOpacity(1.0);
    resize(noticeSize());
    placeOnScreen();
    show();
    update();
    m_loop.SetTimer(this, TIMER_SHOWN, static_cast<std::uint32_t>(std::max(0, notice.showMs - m_fadeMs)));
}

platform::LResult NoticeWidget::handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_TIMER && wParam == TIMER_SHOWN) {
        startFade();
    } else if (message == platform::WM_TIMER && wParam == TIMER_FADE) {
        fadeStep();
    }
    return 0;
}

void NoticeWidget::startFade() {
    // Timers tick until they are killed; another TIMER_SHOWN tick would start the fade afresh.
    m_loop.KillTimer(this, TIMER_SHOWN);
    m_fadeStart = m_loop.now();
    m_loop.SetTimer(this, TIMER_FADE, FADE_STEP_MS);
    fadeStep();
}

// Fades linearly from full to none over the fade's time, then hides.
void NoticeWidget::fadeStep() {
    const std::uint64_t elapsed = m_loop.now() - m_fadeStart;
    // With a fade time of 0 this holds at once, so the division below never has a zero divisor.
    // Halfway, at 175 of 350 ms, the opacity is 0.5.
    if (elapsed >= static_cast<std::uint64_t>(m_fadeMs)) {
        m_loop.KillTimer(this, TIMER_FADE);
        hide();
        return;
    }
    setWindowOpacity(1.0 - static_cast<double>(elapsed) / m_fadeMs);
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

// Parts 100 and 60 pixels wide give 100 + 26 + 60 + 2 * 30 = 246 pixels; a single part takes no
// gap. The height comes from the bold font.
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
    // On an area 1000 pixels high starting at 0, bottom() is 999, so the lower edge lies at 999 -
    // 120 = 879.
    const int bottom = area.bottom() - static_cast<int>(area.height() * BOTTOM_MARGIN);
    move(area.center().x() - width() / 2, bottom - height());
}

void NoticeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free on each side, so that the border, drawn centred on the outline, is
    // not cut off at the window's edge.
    const QRectF panel = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = panel.height() / 2;
    QPainterPath outline;
    outline.addRoundedRect(panel, radius, radius);
    painter.fillPath(outline, PANEL_COLOUR);
    QColor border = m_notice.colour;
    border.setAlpha(120);
    painter.setPen(QPen(border, 1.5));
    painter.drawPath(outline);

    // The panel is already inset by one pixel, so one less is taken here and the text starts
    // exactly PADDING_X from the window's edge.
    QRectF textArea = panel.adjusted(PADDING_X - 1, PADDING_Y - 1, -(PADDING_X - 1), -(PADDING_Y - 1));
    painter.setPen(m_notice.colour);
    painter.setFont(mainFont());
    const qreal firstWidth = QFontMetricsF(mainFont()).horizontalAdvance(m_first);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, m_first);
    if (m_second.isEmpty()) {
        return;
    }
    // The divider stands in the middle of the gap, 13 pixels after the first part; the second part
    // starts 26 pixels after it.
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
