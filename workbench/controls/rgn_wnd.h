#pragma once

#include <QRegion>
#include <QString>
#include <QWidget>

namespace vexa {

// A child window whose outline is the shape of its normal picture: the pixels of the key colour
// (red 255, green 0, blue 200) are cut away. It tracks whether a press that started on it is still
// inside its shape; CRgnButton builds the button on that.
class CRgnWnd : public QWidget {
public:
    explicit CRgnWnd(QWidget* parent);

    // Builds the shape from a colour-keyed picture, applies it, and moves the window to (0, 0) with the
    // picture's size. On failure nothing changes and false is returned.
    bool CreateRegionFromFile(const QString& path);

    // Builds the shape from the normal picture, then places the window at `topLeft` and shows it. A failed
    // shape leaves the window without a region and at its size (zero when it had none).
    void Create(const QPoint& topLeft);

    const QRegion& hitRegion() const { return m_hitRegion; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    // The press tracking the button builds on.
    void trackPress(const QPoint& point);
    void trackRelease();
    void trackMove(const QPoint& point);

    bool m_capturing = false;
    bool m_pressedInside = false;
    QString m_normalPath;
    QString m_hoverPath;
    QString m_pressedPath;
    QString m_disabledPath;

private:
    QRegion m_hitRegion;
};

} // namespace vexa
