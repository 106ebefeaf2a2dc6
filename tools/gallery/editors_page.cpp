/*
 * Draws one gallery sheet with the single key, mouse and macro editors, each brought into a
 * typical state without real input. Captured keys are handed straight to the dialog, and button
 * clicks are sent as command messages.
 */
#include "tools/gallery/gallery_pages.h"
#include "tools/gallery/gallery_sheet.h"
#include "tools/gallery/skin_panel.h"
#include "workbench/controls/list_box_ex.h"
#include "workbench/controls/window_message.h"
#include "workbench/editors/macro_set_dlg.h"
#include "workbench/editors/mouse_dlg.h"
#include "workbench/editors/singlekey_dlg.h"

namespace vexa::gallery {
namespace {

// The gallery captures no keys.
std::unique_ptr<KeyHook> noHook() {
    return nullptr;
}

// Gives the dialog the WM_COMMAND message for the named child directly, so no pointer is involved.
// The name must exist in the dialog, since the child's handle is taken without a check.
void click(SkinnedDialog& dialog, const char* name) {
    QWidget* child = dialog.findChild<QWidget*>(QString::fromLatin1(name));
    dialog.windowMessage(child, {WM_COMMAND, 0, windowHandle(child)});
}

void addSingleKey(Sheet& sheet) {
    CSinglekeyDlg dialog(nullptr, noHook);
    dialog.show();
    // With no hook installed, the test key has to be passed in by hand; 0xA5 is the virtual key
    // code of Right Alt.
    dialog.OnHookKey(0xA5, 0);
    sheet.add(QStringLiteral("single key, Right Alt captured"), shapedGrab(&dialog));
    dialog.hide();
}

void addMouse(Sheet& sheet) {
    CMouseDlg dialog(nullptr);
    dialog.show();
    click(dialog, "mouse up");
    sheet.add(QStringLiteral("mouse function, wheel up chosen"), shapedGrab(&dialog));
    dialog.hide();
}

ButtonRecord recordedMacro() {
    ButtonRecord record{};
    record.RecordDelays = 1;
    record.RepeatDelayOn = 1;
    record.RepeatDelayIndex = 2;
    // Key entries and DELAY_KEY entries alternate, six and five of them. Each key appears first
    // with 0 and later with 1, and the pair for 'C' lies inside the pair for 0xA2.
    const MacroEvent events[] = {{0xA2, 0}, {DELAY_KEY, 2}, {'C', 0}, {DELAY_KEY, 1}, {'C', 1}, {DELAY_KEY, 3},
                                 {0xA2, 1}, {DELAY_KEY, 4}, {1, 0},   {DELAY_KEY, 0}, {1, 1}};
    // Taken from the array, so the count of 11 always matches what is copied; entries beyond it
    // stay zero.
    record.EventCount = static_cast<std::uint16_t>(std::size(events));
    std::copy(std::begin(events), std::end(events), record.Events);
    return record;
}

void addMacro(Sheet& sheet) {
    CMacroSetDlg dialog(nullptr, noHook);
    dialog.Load(recordedMacro());
    dialog.show();
    dialog.eventList()->item(2)->setSelected(true);
    sheet.add(QStringLiteral("macro editor, a recorded macro, one event selected"), shapedGrab(&dialog));
    // Recording starts only after the first picture is taken. The mouse button is clicked once and
    // not again, so the second picture shows it held.
    click(dialog, "record");
    click(dialog, "macro mouse left");
    sheet.add(QStringLiteral("macro editor recording, left button held"), shapedGrab(&dialog));
    dialog.hide();
}

} // namespace

QImage keyEditorsPage() {
    Sheet sheet(QStringLiteral("Key editors"), 1250);
    addSingleKey(sheet);
    addMouse(sheet);
    sheet.newRow();
    addMacro(sheet);
    return sheet.render();
}

} // namespace vexa::gallery
