/*
 * Turns the stored quick-switch combination into the text shown to the user, with modifierName
 * supplying the words for the two modifier bytes.
 */
#include "workbench/panels/hot_key_text.h"

#include "workbench/editors/key_names.h"

namespace vexa {

QString modifierName(std::uint8_t code) {
    switch (code) {
    case MODIFIER_CTRL:
        return QStringLiteral("Ctrl");
    case MODIFIER_SHIFT:
        return QStringLiteral("Shift");
    case MODIFIER_ALT:
        return QStringLiteral("Alt");
    default:
        return {};
    }
}

QString hotKeyText(std::uint32_t customSwitch, const SwitchCodeBytes& code, const platform::KeyLayout& layout) {
    if (customSwitch == 0) {
        return QStringLiteral("Shift + Esc");
    }
    QString text;
    // The stored order is kept, and a zero byte leaves no stray plus: 1, 0 gives "Ctrl+" before
    // the key's name.
    for (const std::uint8_t modifier : {code[0], code[1]}) {
        const QString name = modifierName(modifier);
        if (!name.isEmpty()) {
            text += name + QLatin1Char('+');
        }
    }
    return text + QString::fromStdU16String(GetSwitchKeyName(code[2], layout));
}

} // namespace vexa
