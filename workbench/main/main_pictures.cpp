#include "workbench/main/main_pictures.h"

#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_path.h"

#include <QMetaObject>

namespace vexa {
namespace {

constexpr const char* STATE_WORDS[] = {"normal", "over", "selected", "down"};

int slotOf(int layer, MainPictures::State state) {
    const int shown = layer >= 0 && layer < 3 ? layer : 0;
    return shown * 4 + static_cast<int>(state);
}

QString fileOfLayerSlot(int slot) {
    return QStringLiteral("main_layer%1_%2.png").arg(slot / 4 + 1).arg(QLatin1String(STATE_WORDS[slot % 4]));
}

// Key faces are cut from opaque pictures: what is transparent in the file becomes black. Converted in
// place: a second window-sized picture per step would cost more than the decoding.
QImage opaque(QImage picture) {
    if (!picture.isNull() && picture.hasAlphaChannel()) {
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
        picture.convertTo(QImage::Format_RGB32);
    }
    return picture;
}

} // namespace

MainPictures::MainPictures() {
    m_paths[OPEN_OUTLINE] = GetSkinPath(QStringLiteral("main_mask2.bmp"));
    m_paths[CLOSED_OUTLINE] = GetSkinPath(QStringLiteral("main_mask1.bmp"));
    m_paths[LEFT_LOGO] = GetSkinPath(QStringLiteral("logo_L.png"));
    m_paths[RIGHT_LOGO] = GetSkinPath(QStringLiteral("logo_R.png"));
    // The shared pictures on one thread in the order the window asks for them, and each of layer 1's
    // first-paint pictures on one of its own (see chooseKeyboard): the window waits for the slowest
    // decode, not their sum. Another shown layer's pictures are decoded when asked for.
    m_firstPaint[0] = std::thread([this] {
        for (int slot : {CLOSED_OUTLINE, LEFT_LOGO, RIGHT_LOGO}) {
            decoded(slot);
        }
    });
}

void MainPictures::chooseKeyboard(quint32 language) {
    if (m_firstPaint[1].joinable()) {
        return;
    }
    for (int slot = 0; slot < LAYER_PICTURES; ++slot) {
        m_paths[static_cast<size_t>(slot)] = GetKeyboardSkinPath(language, fileOfLayerSlot(slot));
    }
    // Every key's face is cut from the normal picture, an assigned key's from the selected one.
    m_firstPaint[1] = std::thread([this] { decoded(slotOf(0, NORMAL)); });
    m_firstPaint[2] = std::thread([this] { decoded(slotOf(0, SELECTED)); });
}

MainPictures::~MainPictures() {
    for (std::thread* thread : {&m_firstPaint[0], &m_firstPaint[1], &m_firstPaint[2], &m_decoder}) {
        if (thread->joinable()) {
            thread->join();
        }
    }
}

const QImage& MainPictures::decoded(int slot) {
    Slot& entry = m_slots[static_cast<size_t>(slot)];
    std::call_once(entry.once, [this, &entry, slot] {
        QImage picture = LoadPictureHandle(m_paths[static_cast<size_t>(slot)]);
        entry.image = slot < LAYER_PICTURES ? opaque(std::move(picture)) : std::move(picture);
        entry.decoded.store(true, std::memory_order_release);
    });
    return entry.image;
}

const QImage& MainPictures::picture(int layer, State state) {
    return decoded(slotOf(layer, state));
}

const QImage& MainPictures::pictureOrStandIn(int layer, State state) {
    const Slot& entry = m_slots[static_cast<size_t>(slotOf(layer, state))];
    return entry.decoded.load(std::memory_order_acquire) ? entry.image : picture(0, NORMAL);
}

const QImage& MainPictures::closedOutline() {
    return decoded(CLOSED_OUTLINE);
}

const QImage& MainPictures::openOutline() {
    return decoded(OPEN_OUTLINE);
}

const QImage& MainPictures::leftLogo() {
    return decoded(LEFT_LOGO);
}

const QImage& MainPictures::rightLogo() {
    return decoded(RIGHT_LOGO);
}

void MainPictures::decodeRestInBackground(std::function<void()> done) {
    if (m_decoder.joinable()) {
        return;
    }
    m_decoder = std::thread([this, done = std::move(done)] {
        for (int slot = 0; slot < SLOTS; ++slot) {
            decoded(slot);
        }
        // Delivered on the window's thread; dropped when the pictures are gone by then.
        QMetaObject::invokeMethod(&m_context, done, Qt::QueuedConnection);
    });
}

bool MainPictures::allDecoded() const {
    for (const Slot& entry : m_slots) {
        if (!entry.decoded.load(std::memory_order_acquire)) {
            return false;
        }
    }
    return true;
}

} // namespace vexa
