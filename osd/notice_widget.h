#pragma once

// The notice on screen: a translucent dark pill near the bottom of the screen with the text in the
// sender's font and colour. It stays on top, never takes the focus or a click, and fades out at the end of
// its time. The profile and the layer part of a switch notice (separated by two blanks) are set apart.

#include "osd/notice_reader.h"

#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

namespace vexa::osd {

class NoticeWidget : public QWidget {
public:
    NoticeWidget();

    // Replaces a notice still shown and starts its time again.
    void showNotice(const Notice& notice);

    const Notice& notice() const { return m_notice; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont mainFont() const;
    QFont secondFont() const;
    QSize noticeSize() const;
    void placeOnScreen();

    Notice m_notice;
    QString m_first;
    QString m_second;
    QTimer m_fadeTimer;
    QPropertyAnimation m_fade;
};

} // namespace vexa::osd
