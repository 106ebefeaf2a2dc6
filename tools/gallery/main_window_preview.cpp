#include "tools/gallery/gallery_pages.h"
#include "tools/gallery/gallery_sheet.h"
#include "tools/gallery/skin_panel.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/keyboard_layout.h"
#include "workbench/controls/mask_region.h"
#include "workbench/controls/rgn_button.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/controls/skin_text.h"
#include "workbench/controls/skin_window.h"
#include "workbench/dialogs/skin_text_source.h"

#include <QPainter>

namespace vexa::gallery {
namespace {

namespace W = layout::main_window;

QImage skin(const QString& name) {
    return LoadPictureHandle(GetSkinPath(name));
}

struct Command {
    QRect rect;
    const char* key;
    quint32 normal, hover, pressed;
    int weight;
    int height;
    int fontChoice;
};

// The main window as it will look with profile 1, layer 1 shown, a few keys carrying functions, one key
// being edited and the pointer over another.
void addCommands(QWidget& window, const TextSource& texts, const QImage& normal, const QImage& over,
                 const QImage& selected) {
    const Command commands[] = {
        {W::OK, "OK", 0xFFFFFF, 0x808080, 0xFFFFFF, 700, 16, 0},
        {W::CANCEL, "CANCEL", 0xFFFFFF, 0x808080, 0xFFFFFF, 700, 16, 0},
        {W::APPLY, "APPLY", 0xFFFFFF, 0x808080, 0xFFFFFF, 700, 16, 0},
        {W::PROFILE_PANEL, "PROFILE", 0x000000, 0x808080, 0x808080, 500, 14, 0},
        {W::RESET_ALL, "RESETPROFILE", 0x000000, 0x808080, 0x808080, 500, 14, 0},
        {W::RESET_LAYER, "RESET", 0xFFFFFF, 0x000000, 0x808080, 500, 14, 1},
        {W::PREFERENCES, "REFERENCE", 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 700, 16, 0},
        {W::LAYER[0], "LAYER1", 0xA08000, 0xFF8000, 0xFF8000, 700, 16, 0},
        {W::LAYER[1], "LAYER2", 0x308000, 0x00FF00, 0x00FF00, 700, 16, 0},
        {W::LAYER[2], "LAYER3", 0x304080, 0x0040FF, 0x0040FF, 700, 16, 0},
    };
    for (const Command& command : commands) {
        auto* button = new CBitmapBtn(&window);
        const bool chosenLayer = command.rect == W::LAYER[0];
        button->SetFaces(command.rect, chosenLayer ? selected : normal, over, over, normal);
        button->SetText(texts(QStringLiteral("MAIN"), QString::fromLatin1(command.key)));
        button->m_normalTextColor = chosenLayer ? command.pressed : command.normal;
        button->m_hoverTextColor = command.hover;
        button->m_pressedTextColor = command.pressed;
        button->m_fontWeight = command.weight;
        button->m_fontHeight = command.height;
        button->m_fontChoice = command.fontChoice;
    }
    auto* caption = new CBitmapBtn(&window);
    caption->SetFaces(W::PROFILE_CAPTION, normal, normal, normal, normal);
    caption->SetText(texts(QStringLiteral("PROFILESET"), QStringLiteral("PROFILE")) + QStringLiteral(" 01    editor"));
    caption->m_fontChoice = 1;
    caption->m_fontHeight = 15;
    caption->m_textAlignment = 4;
    caption->m_textXOffset = 5;
    caption->m_normalTextColor = 0xFFFFFF;
}

void addKeys(QWidget& window, const QImage& normal, const QImage& over, const QImage& down, const QImage& selected) {
    const KeyRectangles keys = keyRectangles(0);
    const std::pair<int, const char*> assigned[] = {{1, "Macro"},  {2, "Play/Pause"}, {3, "Next track"}, {39, "Copy"},
                                                    {40, "Paste"}, {94, "Mute"},      {59, "Mouse"},     {13, "Lock"}};
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot) {
        if (keys[static_cast<size_t>(slot)].isEmpty()) {
            continue;
        }
        const auto found = std::find_if(std::begin(assigned), std::end(assigned),
                                        [slot](const auto& entry) { return entry.first == slot; });
        auto* key = new CBitmapBtn2(&window);
        const bool hasFunction = found != std::end(assigned);
        key->SetFaces(hasFunction ? selected : normal, over, down, normal, keys[static_cast<size_t>(slot)]);
        key->m_normalTextColor = 0xFFFFFF;
        key->m_pressedTextColor = 0x000000;
        key->m_fontHeight = 11;
        if (hasFunction) {
            key->SetText(QString::fromLatin1(found->second));
        }
        if (slot == 60) {
            key->SetLatched(true);
        }
        if (slot == 42) {
            hoverOver(key);
        }
    }
    auto* enter = new CRgnButton(&window);
    const QString base = GetSkinPath(QStringLiteral("layer1_enter_"));
    enter->SetPictures(base + "normal.bmp", base + "over.bmp", base + "down.bmp", base + "normal.bmp");
    enter->Create(enterKeyCorner(0));
}

} // namespace

QImage mainWindowPreview() {
    const TextSource texts = languageFileTexts();
    const QImage normal = skin(QStringLiteral("main_layer1_normal.png"));
    SkinPanel window(normal);
    const QImage logoLeft = skin(QStringLiteral("logo_L.png"));
    const QImage logoRight = skin(QStringLiteral("logo_R.png"));
    QImage background = normal.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&background);
        painter.drawImage(W::LOGO_L, logoLeft);
        painter.drawImage(W::LOGO_R, logoRight);
        painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 11, 400));
        painter.setPen(Qt::white);
        painter.drawText(W::VERSION_TEXT, Qt::AlignCenter,
                         texts(QStringLiteral("MAIN"), QStringLiteral("VERSION")) + QStringLiteral(" 1.0.0"));
    }
    SkinPanel composed(background);
    addCommands(composed, texts, normal, skin(QStringLiteral("main_layer1_over.png")),
                skin(QStringLiteral("main_layer1_selected.png")));
    addKeys(composed, normal, skin(QStringLiteral("main_layer1_over.png")),
            skin(QStringLiteral("main_layer1_down.png")), skin(QStringLiteral("main_layer1_selected.png")));
    QImage mask;
    QSize size;
    LoadPictureFile(GetSkinPath(QStringLiteral("main_mask1.bmp")), mask, size);
    applyWindowRegion(&composed, CreateRegionFromMask(mask));
    return shapedGrab(&composed);
}

} // namespace vexa::gallery
