#pragma once

// The keyboard in the middle of the main window: one button per key slot over its image in the layer
// pictures, and the shaped Enter button for slot 51. A key with a function shows its selected face and the
// function's name; the key whose menu or editor is open shows its pressed face.

#include "common/settings/settings_block.h"
#include "workbench/controls/keyboard_layout.h"
#include "workbench/main/function_name.h"
#include "workbench/main/main_pictures.h"

#include <array>

class QWidget;

namespace vexa {

class CBitmapBtn2;
class CRgnButton;

class KeyboardPicture {
public:
    KeyboardPicture(MainPictures& pictures, TextLookup texts, const platform::KeyLayout& keyNames);

    // Gives every key the faces of `layer` (0..2; other values do nothing). With `create` the buttons are
    // made first, as children of `window`, where the keyboard variant `language` puts them; the Enter key's
    // pictures are then that variant's.
    void BuildKeyboard(QWidget* window, int layer, bool create, quint32 language);

    // Shows `slot` (0..109) by its record in the shown layer `records`.
    void ShowKeyState(int slot, bool pressed, const ButtonRecord (&records)[KEY_COUNT]);

    // Every key of the shown layer: captions cleared, then the keys with a function shown as such.
    void RefreshKeys(const ButtonRecord (&records)[KEY_COUNT]);

    // The slot of a key button or of the Enter button; -1 for any other widget.
    int slotOf(const QWidget* sender) const;

    CBitmapBtn2* keyButton(int slot) const { return m_keys[static_cast<size_t>(slot)]; }
    CRgnButton* enterButton() const { return m_enter; }
    const KeyRectangles& rectangles() const { return m_rectangles; }

private:
    void setEnterPictures(const char* normal, const char* over, const char* down, const char* disabled);

    MainPictures& m_pictures;
    TextLookup m_texts;
    const platform::KeyLayout& m_keyNames;
    KeyRectangles m_rectangles{};
    std::array<CBitmapBtn2*, KEY_SLOT_COUNT> m_keys{};
    CRgnButton* m_enter = nullptr;
    int m_layer = 0;
    quint32 m_language = 0;
};

} // namespace vexa
