// Draws the skin set of Workbench into a folder: every picture the windows load, with the keyboard pictures
// of each of the three keyboard variants.
//   skingen OUTPUT_FOLDER

#include "tools/skingen/dialog_skins.h"
#include "tools/skingen/main_window_skins.h"
#include "tools/skingen/menu_skins.h"
#include "tools/skingen/other_skins.h"
#include "workbench/controls/skin_text.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen OUTPUT_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    vexa::installSkinFontSubstitutes();

    vexa::skingen::SkinWriter writer(QString::fromLocal8Bit(argv[1]));
    vexa::skingen::writeMainWindowSkins(writer);
    vexa::skingen::writeMenuSkins(writer);
    vexa::skingen::writeDialogSkins(writer);
    vexa::skingen::writeProfileSwitchSkin(writer);
    vexa::skingen::writeAboutSkin(writer);
    vexa::skingen::writeMouseButtonSkins(writer);
    if (!writer.ok()) {
        return 1;
    }
    std::printf("skingen: %d pictures written\n", writer.count());
    return 0;
}
