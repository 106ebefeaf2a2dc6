/*
 * Builds the main window's command buttons from one table and translates between buttons and
 * commands. The position of a row, the value of its Command and the index in m_buttons are the
 * same number, and every method here depends on that. create must run first, since setFaces and
 * selectLayer use the stored buttons without testing them. setFaces then supplies the pictures,
 * selectLayer marks the shown layer's tab, and commandOf turns a clicked widget back into its
 * command.
 */
#include "workbench/main/command_buttons.h"

#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/skin_layouts.h"

#include <algorithm>

namespace vexa {
namespace {

namespace W = layout::main_window;

// Which layer's picture in which state each face is cut from.
struct FaceSource {
    // Counted from 0, so 0 is the layer the user knows as layer 1.
    int layer;
    MainPictures::State state;
};

struct Faces {
    FaceSource normal, over, down, disabled;
};

constexpr FaceSource L1_NORMAL{0, MainPictures::NORMAL};
constexpr FaceSource L1_OVER{0, MainPictures::OVER};
// These sets differ in what a press shows: SMALL has a down picture of its own, COMMAND keeps the
// over picture, RESET_LAYER goes back to the normal one, and LABEL never changes, so it does not
// look like a button.
constexpr Faces SMALL{L1_NORMAL, L1_OVER, {0, MainPictures::DOWN}, L1_NORMAL};
constexpr Faces COMMAND{L1_NORMAL, L1_OVER, L1_OVER, L1_NORMAL};
constexpr Faces LABEL{L1_NORMAL, L1_NORMAL, L1_NORMAL, L1_NORMAL};
constexpr Faces RESET_LAYER{L1_NORMAL, L1_OVER, L1_NORMAL, L1_NORMAL};

// At rest a tab is cut from layer 1's normal picture like the other buttons, but its over and down
// faces come from its own layer. layerTab(2) takes them from the third layer's OVER and SELECTED
// pictures.
constexpr Faces layerTab(int layer) {
    return {L1_NORMAL, {layer, MainPictures::OVER}, {layer, MainPictures::SELECTED}, L1_NORMAL};
}

enum Font { CAPTION_FACE = 0, ARIAL = 1 };

struct TextStyle {
    quint32 normal, hover, pressed;
    int weight;
    int height;
    Font font;
};

// For buttons whose pictures already say everything; the values only fill the fields.
constexpr TextStyle NO_TEXT{0, 0, 0, 500, 16, CAPTION_FACE};
constexpr TextStyle BOLD_WHITE{0xFFFFFF, 0x808080, 0xFFFFFF, 700, 16, CAPTION_FACE};
constexpr TextStyle PANEL{0x000000, 0x808080, 0x808080, 500, 14, CAPTION_FACE};

struct CommandLayout {
    QRect rect;
    const char* textKey; // section "MAIN"; none for the picture-only buttons and the profile caption
    Faces faces;
    TextStyle style;
};

// The rows must stand in the order of Command. A row too many does not compile, but a missing one
// does and leaves a last entry with an empty rectangle and no text, so the table, the enum and
// COMMAND_COUNT change together. The table is built once, at the first call.
const std::array<CommandLayout, COMMAND_COUNT>& commandLayouts() {
    static const std::array<CommandLayout, COMMAND_COUNT> layouts{{
        {W::CLOSE, nullptr, SMALL, NO_TEXT},
        {W::MANUAL, nullptr, SMALL, NO_TEXT},
        {W::MINIMISE, nullptr, SMALL, NO_TEXT},
        {W::OK, "OK", COMMAND, BOLD_WHITE},
        {W::CANCEL, "CANCEL", COMMAND, BOLD_WHITE},
        {W::APPLY, "APPLY", COMMAND, BOLD_WHITE},
        {W::PROFILE_PANEL, "PROFILE", COMMAND, PANEL},
        {W::RESET_ALL, "RESETPROFILE", COMMAND, PANEL},
        {W::PROFILE_CAPTION, nullptr, LABEL, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 500, 15, ARIAL}},
        {W::RESET_LAYER, "RESET", RESET_LAYER, {0xFFFFFF, 0x000000, 0x808080, 500, 14, ARIAL}},
        {W::PREFERENCES, "REFERENCE", COMMAND, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 700, 16, CAPTION_FACE}},
        {W::LAYER[0], "LAYER1", layerTab(0), {0xA08000, 0xFF8000, 0xFF8000, 700, 16, CAPTION_FACE}},
        {W::LAYER[1], "LAYER2", layerTab(1), {0x308000, 0x00FF00, 0x00FF00, 700, 16, CAPTION_FACE}},
        {W::LAYER[2], "LAYER3", layerTab(2), {0x304080, 0x0040FF, 0x0040FF, 700, 16, CAPTION_FACE}},
    }};
    return layouts;
}

constexpr int PROFILE_CAPTION_OFFSET = 5;
constexpr int ALIGN_LEFT = 4;

} // namespace

void CommandButtons::create(QWidget* window, const TextSource& texts) {
    for (int index = 0; index < COMMAND_COUNT; ++index) {
        const CommandLayout& layout = commandLayouts()[static_cast<size_t>(index)];
        auto* button = new CBitmapBtn(window);
        button->setGeometry(layout.rect);
        // Buttons without a key start with no text, the profile caption among them.
        if (layout.textKey != nullptr) {
            button->SetText(texts(QStringLiteral("MAIN"), QString::fromLatin1(layout.textKey)));
        }
        button->m_normalTextColor = layout.style.normal;
        button->m_hoverTextColor = layout.style.hover;
        button->m_pressedTextColor = layout.style.pressed;
        button->m_fontWeight = layout.style.weight;
        button->m_fontHeight = layout.style.height;
        button->m_fontChoice = layout.style.font;
        button->show();
        m_buttons[static_cast<size_t>(index)] = button;
    }
    // The caption alone departs from the default text placement, so it is adjusted after the loop
    // and not by extra table columns.
    CBitmapBtn* caption = button(Command::ProfileCaption);
    caption->m_textAlignment = ALIGN_LEFT;
    caption->m_textXOffset = PROFILE_CAPTION_OFFSET;
}

// Cuts each button's faces at its own rectangle, which is therefore both its place in the window
// and its place in the full-size pictures.
void CommandButtons::setFaces(MainPictures& pictures, int shownLayer) {
    for (int index = 0; index < COMMAND_COUNT; ++index) {
        const CommandLayout& layout = commandLayouts()[static_cast<size_t>(index)];
        const bool chosenTab = index == static_cast<int>(Command::Layer1) + shownLayer;
        const auto face = [&pictures](FaceSource source, bool shows) -> const QImage& {
            return shows ? pictures.picture(source.layer, source.state)
                         : pictures.pictureOrStandIn(source.layer, source.state);
        };
        m_buttons[static_cast<size_t>(index)]->SetFaces(
            layout.rect, face(layout.faces.normal, true), face(layout.faces.over, false),
            face(layout.faces.down, chosenTab), face(layout.faces.disabled, true));
    }
}

// Setting all three tabs each time clears the former choice without having to remember it. A layer
// outside 0 to 2 leaves no tab selected.
void CommandButtons::selectLayer(int layer) {
    for (int tab = 0; tab < 3; ++tab) {
        button(static_cast<Command>(static_cast<int>(Command::Layer1) + tab))->SetSelected(tab == layer);
    }
}

// Compares by address; a widget that is not one of these buttons gives no command.
std::optional<Command> CommandButtons::commandOf(const QWidget* sender) const {
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), sender);
    if (found == m_buttons.end()) {
        return std::nullopt;
    }
    return static_cast<Command>(found - m_buttons.begin());
}

} // namespace vexa
