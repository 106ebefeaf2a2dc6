#pragma once

// The notice on screen: a translucent dark pill near the bottom of the screen with the text in the
// sender's font and colour. It stays on top, never takes the focus or a click, and fades out at the end of
// its time. The profile and the layer part of a switch notice (separated by two blanks) are set apart.
// Its time runs on the loop's timers, so that a test moves it on a virtual clock.

#include "osd/notice_reader.h"
#include "platform/loop/loop.h"

#include <QWidget>

#include <cstdint>

namespace vexa::osd {

class NoticeWidget : public QWidget, private platform::MessageTarget {
public:
    explicit NoticeWidget(platform::Loop& loop);
    ~NoticeWidget() override;

    // Replaces a notice still shown and starts its time again.
    void showNotice(const Notice& notice);

    const Notice& notice() const { return m_notice; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;
    void startFade();
    void fadeStep();

    QFont mainFont() const;
    QFont secondFont() const;
    QSize noticeSize() const;
    void placeOnScreen();

    Notice m_notice;
    QString m_first;
    QString m_second;
    platform::Loop& m_loop;
    int m_fadeMs = 0;
    std::uint64_t m_fadeStart = 0;
};

} // namespace vexa::osd
