/*
 * Draws one gallery sheet with the profile switch, program launch and About dialogs and a list
 * box. The dialogs are filled through their public members or constructor, shown without running a
 * dialog loop, given a hover, grabbed and hidden again. Values go in before show(), and the hover
 * comes after it and before the grab.
 */
#include "platform/shell/shell.h"
#include "tools/gallery/gallery_pages.h"
#include "tools/gallery/gallery_sheet.h"
#include "tools/gallery/skin_panel.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/hyperlink.h"
#include "workbench/controls/list_box_ex.h"
#include "workbench/dialogs/about_dlg.h"
#include "workbench/dialogs/launch_program.h"
#include "workbench/dialogs/switch_profile.h"

#include <QCoreApplication>
#include <QEnterEvent>

namespace vexa::gallery {
namespace {

// The gallery only looks: nothing it shows is ever opened.
class NoShell final : public platform::Shell {
public:
    bool open(const std::string&) override { return false; }
    bool start(const std::vector<std::string>&) override { return false; }
};

void addProfileSwitches(Sheet& sheet) {
    // Layers count from 0 here and from 1 in the label, so 0 and 2 appear as layers 1 and 3. The
    // second round also changes the profile, the notice and the hover, so two pictures cover both
    // looks.
    for (int layer : {0, 2}) {
        CSwitchProfile dialog(nullptr, layer);
        dialog.m_nTargetProfile = layer == 0 ? 0 : 9;
        dialog.m_nTargetLayer = layer;
        dialog.m_bShowNotice = layer == 0 ? 0 : 1;
        dialog.show();
        QString label = QStringLiteral("profile switch from layer %1").arg(layer + 1);
        if (layer == 2) {
            hoverOver(dialog.findChild<CBitmapBtn2*>(QStringLiteral("ok")));
            label += QStringLiteral(", notice on, pointer on OK");
        }
        sheet.add(label, shapedGrab(&dialog));
        dialog.hide();
    }
}

void addProgramLaunch(Sheet& sheet) {
    CLaunchProgram dialog(nullptr);
    dialog.m_strPath = QStringLiteral("/home/user/.wine/drive_c/Program Files/Gadget Studio/gadget.exe");
    dialog.m_strDescription = QStringLiteral("Gadget Studio");
    dialog.show();
    hoverOver(dialog.findChild<CBitmapBtn2*>(QStringLiteral("browse")));
    sheet.add(QStringLiteral("program launch, pointer on BROWSE"), shapedGrab(&dialog));
    dialog.hide();
}

void addAbout(Sheet& sheet) {
    // Declared before the dialog so that it is destroyed after it.
    NoShell shell;
    CAboutDlg dialog(
        nullptr, shell,
        {QStringLiteral("https://www.vexa-keyboard.example/"), QStringLiteral("https://forum.vexa-keyboard.example/")});
    dialog.show();
    auto* forum = dialog.findChild<CHyperLink*>(QStringLiteral("forumLink"));
    // The event is made by hand and needs the position both within the link and on the screen.
    // sendEvent delivers it before returning, so the grab that follows already shows the link's
    // reaction.
    QEnterEvent enter(QPointF(2, 2), forum->mapToGlobal(QPointF(2, 2)), forum->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(forum, &enter);
    sheet.add(QStringLiteral("About, pointer on the forum link"), shapedGrab(&dialog));
    dialog.hide();
}

void addListBox(Sheet& sheet) {
    QWidget panel;
    panel.resize(164, 194);
    CListBoxEx list(&panel);
    list.setGeometry(panel.rect());
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.SetBackgroundColor(0x4E4E4E);
    list.SetTextColor(0xFFFFFF);
    list.SetSelectedTextColor(0xFFFFFF);
    list.SetSelectedBackgroundColor(0x00AFFF);
    for (const char* line : {"Left Shift Press", "A Press", "150ms", "A Release", "Left Shift Release"}) {
        list.AddString(QString::fromLatin1(line));
    }
    // Rows count from 0, so the selected lines are "150ms" and "A Release".
    list.item(2)->setSelected(true);
    list.item(3)->setSelected(true);
    panel.show();
    sheet.add(QStringLiteral("list box, two lines selected"), list.grab().toImage());
    // The selection is left in place, so the second picture shows how selected lines look in a
    // disabled list.
    list.setEnabled(false);
    sheet.add(QStringLiteral("list box, disabled"), list.grab().toImage());
}

} // namespace

QImage functionDialogsPage() {
    Sheet sheet(QStringLiteral("Function dialogs, About, list box"), 1030);
    addProfileSwitches(sheet);
    sheet.newRow();
    addProgramLaunch(sheet);
    addAbout(sheet);
    sheet.newRow();
    addListBox(sheet);
    return sheet.render();
}

} // namespace vexa::gallery
