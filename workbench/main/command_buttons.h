#pragma once

// The main window's command buttons: where each sits, the pictures its faces are cut from and its text
// style, as one table.

#include "workbench/dialogs/skin_text_source.h"
#include "workbench/main/main_pictures.h"

#include <array>
#include <optional>

class QWidget;

namespace vexa {

class CBitmapBtn;

enum class Command {
    Close,
    Manual,
    Minimise,
    Ok,
    Cancel,
    Apply,
    ProfilePanel,
    ResetAll,
    ProfileCaption,
    ResetLayer,
    Preferences,
    Layer1,
    Layer2,
    Layer3,
};
inline constexpr int COMMAND_COUNT = 14;

class CommandButtons {
public:
    // Creates the buttons as children of `window`, in the order of Command, with their texts.
    void create(QWidget* window, const TextSource& texts);

    // Cuts every face from the pictures; what is not decoded yet stands in with layer 1's normal picture,
    // except what shows at once: the normal faces and the shown layer's selected tab.
    void setFaces(MainPictures& pictures, int shownLayer);

    // Exactly the button of `layer` shows as chosen.
    void selectLayer(int layer);

    CBitmapBtn* button(Command command) const { return m_buttons[static_cast<size_t>(command)]; }
    std::optional<Command> commandOf(const QWidget* sender) const;

private:
    std::array<CBitmapBtn*, COMMAND_COUNT> m_buttons{};
};

} // namespace vexa
