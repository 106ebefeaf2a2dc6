#pragma once

#include <QImage>
#include <QString>

#include <vector>

class QWidget;

namespace vexa::gallery {

// What a widget looks like on screen: its picture with everything outside its outline transparent.
QImage shapedGrab(QWidget* widget);

// A page of labelled pictures laid out in rows on a neutral backdrop.
class Sheet {
public:
    Sheet(QString title, int width);
    void add(const QString& label, const QImage& picture);
    // Starts a new row.
    void newRow();
    QImage render() const;

private:
    struct Entry {
        QString label;
        QImage picture;
        QPoint at;
    };
    QString m_title;
    int m_width;
    std::vector<Entry> m_entries;
    QPoint m_cursor;
    int m_rowHeight = 0;
};

} // namespace vexa::gallery
