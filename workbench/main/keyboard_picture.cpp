#include "workbench/main/keyboard_picture.h"

#include "common/keyboard/key_picture.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/rgn_button.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"

#include <algorithm>

namespace vexa {
namespace {

namespace W = layout::main_window;

// Captions are white on a key's own face, orange while the pointer is over it and black on the orange
// pressed face.
constexpr quint32 CAPTION_NORMAL = 0xFFFFFF;
// Orange when red is in the lowest byte: FF red, AF green, 00 blue. Read as RRGGBB it would be a
// light blue.
constexpr quint32 CAPTION_HOVER = 0x00AFFF;
constexpr quint32 CAPTION_PRESSED = 0x000000;

bool assigned(const ButtonRecord& record) {
    return record.FunctionCode != 0;
}

} // namespace

KeyboardPicture::KeyboardPicture(MainPictures& pictures, TextLookup texts, const platform::KeyLayout& keyNames)
    : m_pictures(pictures), m_texts(std::move(texts)), m_keyNames(keyNames) {}

void KeyboardPicture::setEnterPictures(const char* normal, const char* over, const char* down, const char* disabled) {
    const QString layer = QStringLiteral("layer%1_enter_").arg(m_layer + 1);
    const auto path = [this, &layer](const char* state) {
        return GetKeyboardSkinPath(m_language, layer + QLatin1String(state) + QStringLiteral(".bmp"));
    };
    m_enter->SetPictures(path(normal), path(over), path(down), path(disabled));
}

void KeyboardPicture::BuildKeyboard(QWidget* window, int layer, bool create, quint32 language) {
    if (layer < 0 || layer > 2) {
        return;
    }
    m_layer = layer;
    if (create) {
        m_language = language;
        m_enter = new CRgnButton(window);
        m_enter->m_normalTextColor = CAPTION_NORMAL;
        m_enter->m_pressedTextColor = CAPTION_PRESSED;
    }
    setEnterPictures("normal", "over", "down", "normal");
    if (create) {
        m_enter->Create(enterKeyCorner(language));
        m_enter->setFocusPolicy(Qt::NoFocus);
        m_rectangles = keyRectangles(language);
        for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot) {
            auto* key = new CBitmapBtn2(window);
            key->setGeometry(m_rectangles[static_cast<size_t>(slot)]);
            key->SetCaptionArea(W::keyCaptionArea(m_rectangles[static_cast<size_t>(slot)].size()));
            key->m_normalTextColor = CAPTION_NORMAL;
            key->m_hoverTextColor = CAPTION_HOVER;
            key->m_pressedTextColor = CAPTION_PRESSED;
            // Slot 51 is the Enter button's; its rectangular button never shows.
            key->setVisible(slot != ENTER_SLOT && !m_rectangles[static_cast<size_t>(slot)].isEmpty());
            m_keys[static_cast<size_t>(slot)] = key;
        }
    }
    m_enter->SetCaption(m_enter->text(), W::enterCaptionArea(m_enter->size()));
    const QImage& normal = m_pictures.picture(layer, MainPictures::NORMAL);
    const QImage& over = m_pictures.pictureOrStandIn(layer, MainPictures::OVER);
    const QImage& down = m_pictures.pictureOrStandIn(layer, MainPictures::DOWN);
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot) {
        CBitmapBtn2* key = m_keys[static_cast<size_t>(slot)];
        key->SetLatched(false);
        key->SetFaces(normal, over, down, normal, m_rectangles[static_cast<size_t>(slot)]);
    }
}

void KeyboardPicture::ShowKeyState(int slot, bool pressed, const ButtonRecord (&records)[KEY_COUNT]) {
    if (slot < 0 || slot >= KEY_SLOT_COUNT || m_enter == nullptr) {
        return;
    }
    const ButtonRecord& record = records[slot];
    const QString caption =
        QString::fromStdU16String(FunctionName(record.FunctionCode, record.Events[0].Key, m_texts, m_keyNames));
    if (slot == ENTER_SLOT) {
        if (pressed) {
            setEnterPictures("down", "down", "down", "normal");
        } else if (assigned(record)) {
            setEnterPictures("selected", "over", "down", "selected");
        } else {
            setEnterPictures("normal", "over", "down", "normal");
        }
        m_enter->m_latched = pressed;
        m_enter->SetCaption(caption, W::enterCaptionArea(m_enter->size()));
        return;
    }
    const QRect& rect = m_rectangles[static_cast<size_t>(slot)];
    const QImage& normal = m_pictures.picture(m_layer, MainPictures::NORMAL);
    CBitmapBtn2* key = m_keys[static_cast<size_t>(slot)];
    if (pressed) {
        const QImage& down = m_pictures.picture(m_layer, MainPictures::DOWN);
        key->SetFaces(down, down, down, normal, rect);
    } else if (assigned(record)) {
        // The keys are disabled with the window while a panel or editor is open; a key with a function
        // still shows that it has one.
        const QImage& selected = m_pictures.picture(m_layer, MainPictures::SELECTED);
        key->SetFaces(selected, m_pictures.pictureOrStandIn(m_layer, MainPictures::OVER),
                      m_pictures.pictureOrStandIn(m_layer, MainPictures::DOWN), selected, rect);
    } else {
        key->SetFaces(normal, m_pictures.pictureOrStandIn(m_layer, MainPictures::OVER),
                      m_pictures.pictureOrStandIn(m_layer, MainPictures::DOWN), normal, rect);
    }
    // Latched, the pressed face takes the dark caption colour that is legible on it.
    key->SetLatched(pressed);
    key->SetText(caption);
}

// Clears captions but not faces: a slot without a function is skipped by the second loop and keeps
// the face it had. BuildKeyboard has to run before this when keys may have lost their function.
void KeyboardPicture::RefreshKeys(const ButtonRecord (&records)[KEY_COUNT]) {
    if (m_enter == nullptr) {
        return;
    }
    m_enter->SetCaption(QString(), W::enterCaptionArea(m_enter->size()));
    for (CBitmapBtn2* key : m_keys) {
        key->SetText(QString());
    }
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot) {
        if (assigned(records[slot])) {
            ShowKeyState(slot, false, records);
        }
    }
}

int KeyboardPicture::slotOf(const QWidget* sender) const {
    if (sender != nullptr && sender == m_enter) {
        return ENTER_SLOT;
    }
    const auto found = std::find(m_keys.begin(), m_keys.end(), sender);
    // The hidden rectangular button at ENTER_SLOT counts as no key, so that slot number is
    // returned only for the shaped Enter button.
    if (found == m_keys.end() || found - m_keys.begin() == ENTER_SLOT) {
        return -1;
    }
    return static_cast<int>(found - m_keys.begin());
}

} // namespace vexa
