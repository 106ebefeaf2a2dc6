// Draws the skin set of Workbench into a folder: every picture the windows load, for one keyboard variant.
//   skingen OUTPUT_FOLDER [--variant 0|1|2]

#include "tools/skingen/dialog_skins.h"
#include "tools/skingen/main_window_skins.h"
#include "tools/skingen/menu_skins.h"
#include "tools/skingen/other_skins.h"
#include "workbench/controls/skin_text.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

// Returns 2 for bad arguments, 1 when the writer reports a failure and 0 on success. The writer is
// asked once, after all groups have been drawn.
int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--variant") == 0)) {
        std::fprintf(stderr, "usage: skingen OUTPUT_FOLDER [--variant 0|1|2]\n");
        return 2;
    }
    // A negative number wraps round in the cast, -1 becoming 4294967295, so the single upper bound
    // below rejects it too.
    const quint32 variant = argc == 4 ? static_cast<quint32>(std::atoi(argv[3])) : 0;
    if (variant > 2) {
        std::fprintf(stderr, "skingen: the keyboard variant is 0, 1 or 2\n");
        return 2;
    }
    // Qt reads this variable while the application object is constructed, so it must be set first.
    // The offscreen platform lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    vexa::installSkinFontSubstitutes();

    vexa::skingen::SkinWriter writer(QString::fromLocal8Bit(argv[1]));
    vexa::skingen::writeMainWindowSkins(writer, variant);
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
