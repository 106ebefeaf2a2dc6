// Renders the main window with each keyboard variant, alone and with the key-function menu open on a key, every skinned
// control in each of its states, every menu style with a sub-menu open, each kind of warning dialog and the function
// and About dialogs to PNG files, offscreen, for reviewing the look without a desktop.
//   gallery OUTPUT_FOLDER      (run beside the programs, so that Skins/ and Strings.xml are found)

#include "tools/gallery/gallery_pages.h"
#include "workbench/controls/skin_text.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gallery OUTPUT_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    vexa::installSkinFontSubstitutes();
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "gallery: cannot create %s\n", argv[1]);
        return 1;
    }
    const std::pair<const char*, QImage> pages[] = {
        {"main_window.png", vexa::gallery::mainWindowPreview(0)},
        {"keyboard1.png", vexa::gallery::mainWindowPreview(1)},
        {"keyboard2.png", vexa::gallery::mainWindowPreview(2)},
        {"configure_key.png", vexa::gallery::configureKeyPreview()},
        {"buttons.png", vexa::gallery::buttonsPage()},
        {"menus.png", vexa::gallery::menusPage()},
        {"warnings.png", vexa::gallery::warningsPage()},
        {"dialogs.png", vexa::gallery::functionDialogsPage()},
        {"editors.png", vexa::gallery::keyEditorsPage()},
    };
    for (const auto& [name, picture] : pages) {
        if (!picture.save(folder.filePath(QString::fromLatin1(name)), "PNG")) {
            std::fprintf(stderr, "gallery: cannot write %s\n", name);
            return 1;
        }
    }
    std::printf("gallery: %zu pages written to %s\n", std::size(pages), argv[1]);
    return 0;
}
