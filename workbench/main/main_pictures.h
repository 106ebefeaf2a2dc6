#pragma once

// The main window's pictures: twelve window-sized layer pictures (normal, over, selected and down for
// each of the three layers), the two logos and the two outlines. The window's first paint needs only a
// few of them: those are decoded on threads of their own from the moment the pictures are made, while the
// window loads its settings and makes its buttons; the rest are decoded on another thread after the first
// paint.
// A picture asked for before a thread reached it is decoded at once by the one who asks, never twice.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace vexa {

class MainPictures {
public:
    enum State { NORMAL, OVER, SELECTED, DOWN };
    static constexpr int LAYER_PICTURES = 12;

    // Starts decoding the outlines and logos, which every keyboard variant shares.
    MainPictures();
    // Waits for the decoding threads.
    ~MainPictures();
    MainPictures(const MainPictures&) = delete;
    MainPictures& operator=(const MainPictures&) = delete;

    // The layer pictures are those of the keyboard variant `language` (the settings header's `Language`);
    // starts decoding what the first paint of layer 1 needs. Called once, before any layer picture is
    // asked for: the variant is known only when the settings are loaded.
    void chooseKeyboard(quint32 language);

    // Layer 0..2 in a state, opaque (transparent parts black); decoded now when it is not yet. A missing
    // picture is a null image.
    const QImage& picture(int layer, State state);
    // The picture when it is decoded already, else layer 1's normal picture in its place.
    const QImage& pictureOrStandIn(int layer, State state);

    // The outline while the preferences panel is closed. Its size is the window's.
    const QImage& closedOutline();
    // The outline while the preferences panel is open.
    const QImage& openOutline();
    const QImage& leftLogo();
    const QImage& rightLogo();

    // Decodes everything not decoded yet on a thread of its own and calls `done` on this thread when all
    // pictures are there; once only.
    void decodeRestInBackground(std::function<void()> done);
    bool allDecoded() const;

private:
    static constexpr int OPEN_OUTLINE = LAYER_PICTURES;
    static constexpr int CLOSED_OUTLINE = LAYER_PICTURES + 1;
    static constexpr int LEFT_LOGO = LAYER_PICTURES + 2;
    static constexpr int RIGHT_LOGO = LAYER_PICTURES + 3;
    static constexpr int SLOTS = LAYER_PICTURES + 4;

    struct Slot {
        std::once_flag once;
        std::atomic<bool> decoded{false};
        QImage image;
    };

    const QImage& decoded(int slot);

    // Made on the window's thread before the threads that read them start.
    std::array<QString, SLOTS> m_paths;
    std::array<Slot, SLOTS> m_slots;
    QObject m_context;
    std::array<std::thread, 3> m_firstPaint;
    std::thread m_decoder;
};

} // namespace vexa
