#pragma once

// Small pictures and recording parents for the control tests.

#include "workbench/controls/menu_pictures.h"
#include "workbench/controls/window_message.h"

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <vector>

namespace vexa::test {

// A mask from rows of text: '#' is inside (black), '.' is outside (pure white), 'n' is near-white (254,255,255).
QImage maskFromRows(const std::vector<const char*>& rows);

// Writes `image` as a 24-bit bottom-up BMP and returns its path inside `dir`.
QString writeBmp(const QTemporaryDir& dir, const QString& name, const QImage& image);

// Picture of uniform colour `fill`, with the colour key (255, 0, 200) in the columns below `keyColumns`.
QImage keyedPicture(QSize size, QColor fill, int keyColumns);

// A menu picture set of `size` in `dir`: normal, over, down in distinct colours, a rectangular mask.
MenuPicturePaths writeMenuPictures(const QTemporaryDir& dir, const QString& base, QSize size);

// Moves the pointer to the screen's far corner, away from every window a test shows, so that no control
// starts out hovered.
void parkPointer();

struct Received {
    QWidget* sender;
    WindowMessage message;
};

// A parent window that records every message its controls deliver.
class MessageRecorder : public QWidget, public WindowMessageTarget {
public:
    MessageRecorder();
    void windowMessage(QWidget* sender, const WindowMessage& message) override;
    std::vector<Received> received;
    // Messages of one number only.
    std::vector<Received> of(quint32 number) const;
};

} // namespace vexa::test
