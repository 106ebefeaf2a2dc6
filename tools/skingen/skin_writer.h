#pragma once

#include <QDir>
#include <QImage>
#include <QPainterPath>
#include <QString>

namespace vexa::skingen {

// Writes the pictures of the skin set into one folder and remembers whether every write succeeded. A name
// may lead into a sub-folder, which is made when needed.
class SkinWriter {
public:
    explicit SkinWriter(const QString& folder);

    void png(const QString& name, const QImage& picture);
    void jpg(const QString& name, const QImage& picture);
    // 24-bit bottom-up BMP with the pixels right after the 54 header bytes (masks and colour-keyed pictures).
    void bmp(const QString& name, const QImage& picture);
    // A mask: black inside the outline, pure white outside, no smoothing at the edge.
    void mask(const QString& name, QSize size, const QPainterPath& outline);

    bool ok() const { return m_ok; }
    int count() const { return m_count; }

private:
    void save(const QString& name, const QImage& picture, const char* format, int quality);

    QDir m_folder;
    bool m_ok = true;
    int m_count = 0;
};

// A blank picture of `size` to paint on: transparent for PNG sets, opaque black otherwise.
QImage canvas(QSize size, bool transparent);

} // namespace vexa::skingen
