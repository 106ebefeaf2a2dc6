/*
 * Draws the gallery page that shows skinned button controls in their different states. buttonsPage
 * hands one Sheet to five helpers in turn, and their order is the order of the rows. Each helper
 * builds real controls on a panel or dialog, puts them into a state and adds a labelled grab to
 * the sheet. The sheet receives only images, so the controls can be destroyed as soon as they are
 * grabbed.
 */
#include "tools/gallery/gallery_pages.h"
#include "tools/gallery/gallery_sheet.h"
#include "tools/gallery/skin_panel.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/rgn_button.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/dialogs/switch_profile.h"

#include <functional>
#include <memory>

namespace vexa::gallery {
namespace {

// Names are relative to the skin folder and are read as Latin-1, extension included.
QImage skin(const char* name) {
    return LoadPictureHandle(GetSkinPath(QString::fromLatin1(name)));
}

// One picture to take. The widget passed to apply is whatever the helper chooses: the button
// itself in most helpers, but the whole panel in addMouseButtons.
struct StateCase {
    const char* label;
    std::function<void(QWidget*)> apply;
};

// The states shared by dialog buttons and menu items. They use nothing beyond QWidget, so they
// suit both control classes; latching needs a particular class and is handled elsewhere.
const std::vector<StateCase>& buttonStates() {
    static const std::vector<StateCase> states = {
        {"normal", [](QWidget*) {}},
        {"hover", [](QWidget* button) { hoverOver(button); }},
        {"pressed", [](QWidget* button) { pressOn(button); }},
        {"disabled", [](QWidget* button) { button->setEnabled(false); }},
    };
    return states;
}

void addDialogButtons(Sheet& sheet) {
    const QImage normal = skin("warning_normal.jpg");
    const QImage over = skin("warning_over.jpg");
    const QImage down = skin("warning_down.jpg");
    for (const StateCase& state : buttonStates()) {
        // The panel must be declared before its button. Locals are destroyed in reverse order, so
        // the button detaches from its parent first; the other way round the panel would try to
        // delete a child that lives on the stack.
        SkinPanel panel(normal);
        CBitmapBtn2 button(&panel);
        button.SetFaces(normal, over, down, normal, layout::warning::OK);
        button.SetText(QStringLiteral("OK"));
        state.apply(&button);
        sheet.add(QStringLiteral("dialog button: %1").arg(QLatin1String(state.label)), shapedGrab(&button));
    }
    // Latched is set through the control's own method, not by the pointer or the enabled flag, so
    // it gets a picture outside the loop.
    SkinPanel panel(normal);
    CBitmapBtn2 latched(&panel);
    latched.SetFaces(normal, over, down, normal, layout::warning::CANCEL);
    latched.SetText(QStringLiteral("Cancel"));
    latched.SetLatched(true);
    sheet.add(QStringLiteral("dialog button: latched"), shapedGrab(&latched));
}

void addMenuItems(Sheet& sheet) {
    const QImage normal = skin("key function_normal.png");
    const QImage over = skin("key function_over.png");
    const QImage down = skin("key function_down.png");
    for (const StateCase& state : buttonStates()) {
        SkinPanel panel(normal);
        CBitmapBtn item(&panel);
        item.SetFaces(QRect(0, 32, 181, 20), normal, over, down, normal);
        item.SetText(QStringLiteral("Macro"));
        item.m_fontChoice = 1;
        item.m_textAlignment = 4;
        item.m_textXOffset = 10;
        item.m_normalTextColor = 0xFFFFFF;
        item.m_hoverTextColor = 0x00AFFF;
        state.apply(&item);
        sheet.add(QStringLiteral("menu item: %1").arg(QLatin1String(state.label)), shapedGrab(&item));
    }
}

void addMouseButtons(Sheet& sheet) {
    namespace M = layout::mouse_function;
    // Each name is both the object name that the states below search for and the stem of the
    // picture files, so a change here must be repeated in those lambdas. Names and corners are
    // paired by index.
    const QString names[] = {QStringLiteral("mouse left"), QStringLiteral("mouse right"), QStringLiteral("mouse up"),
                             QStringLiteral("mouse middle"), QStringLiteral("mouse down")};
    const QPoint corners[] = {M::LEFT, M::RIGHT, M::WHEEL_UP, M::MIDDLE, M::WHEEL_DOWN};
    // These functions receive the panel, so each picture shows all five buttons with at most one
    // changed. They look the button up by name and therefore must run after the buttons are
    // created.
    const std::vector<StateCase> states = {
        {"normal", [](QWidget*) {}},
        {"hover on the right button", [](QWidget* panel) { hoverOver(panel->findChild<QWidget*>("mouse right")); }},
        {"left button pressed", [](QWidget* panel) { pressOn(panel->findChild<QWidget*>("mouse left")); }},
        {"wheel up chosen (latched)",
         [](QWidget* panel) {
             // m_latched belongs to CRgnButton, while the lookup yields a plain QWidget, hence the
             // cast.
             if (auto* button = dynamic_cast<CRgnButton*>(panel->findChild<QWidget*>("mouse up"))) {
                 button->m_latched = true;
             }
         }},
        {"disabled", [](QWidget* panel) { panel->findChild<QWidget*>("mouse middle")->setEnabled(false); }},
    };
    // Panel coordinates: columns 104 to 279 and rows 38 to 133 are kept from the full grab.
    const QRect area(104, 38, 176, 96);
    for (const StateCase& state : states) {
        SkinPanel panel(skin("mouse button_normal.jpg"));
        for (int i = 0; i < 5; ++i) {
            // The panel owns these buttons as their parent and deletes them at the end of each
            // round.
            auto* button = new CRgnButton(&panel);
            button->setObjectName(names[i]);
            const QString base = GetSkinPath(names[i]);
            // For "mouse left" this gives "mouse left_n.bmp", "_o.bmp" and "_d.bmp"; the normal
            // picture also fills the fourth place.
            button->SetPictures(base + "_n.bmp", base + "_o.bmp", base + "_d.bmp", base + "_n.bmp");
            button->Create(corners[i]);
        }
        state.apply(&panel);
        sheet.add(QStringLiteral("region buttons: %1").arg(QLatin1String(state.label)), shapedGrab(&panel).copy(area));
    }
}

// Small faces are shown three times their size, cut from the real dialog around the control.
QImage enlarged(QWidget* window, const QRect& area) {
    const QImage part = shapedGrab(window).copy(area);
    // Fast transformation repeats pixels without smoothing, so each one becomes a crisp 3 by 3
    // block.
    return part.scaled(part.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void addProfileSwitchFaces(Sheet& sheet) {
    namespace P = layout::profile_switch;
    // united gives the smallest rectangle around both arrows, which is then widened by 4 pixels on
    // each side.
    const QRect arrows = P::PROFILE_UP.united(P::LAYER_DOWN).adjusted(-4, -4, 4, 4);
    const QRect notice = P::NOTICE_BOX.united(P::NOTICE_LABEL).adjusted(-4, -2, 0, 2);
    // Profile and layer count from zero: (0, 0) is the "profile 1, layer 1" of the label below.
    // The dialog has no parent, so the returned pointer is its only owner. Inside the lambda,
    // notice is the flag and hides the rectangle of that name.
    const auto dialog = [](int profile, int layer, int notice) {
        auto switchDialog = std::make_unique<CSwitchProfile>(nullptr, 0);
        switchDialog->m_nTargetProfile = profile;
        switchDialog->m_nTargetLayer = layer;
        switchDialog->m_bShowNotice = notice;
        switchDialog->show();
        return switchDialog;
    };
    {
        const auto resting = dialog(0, 0, 0);
        sheet.add(QStringLiteral("arrows at profile 1, layer 1: up enabled, down disabled (3x)"),
                  enlarged(resting.get(), arrows));
        // The hover changes the same dialog, so the resting picture has to be taken before it.
        hoverOver(resting->findChild<QWidget*>(QStringLiteral("layerUp")));
        sheet.add(QStringLiteral("pointer on the layer up arrow (3x)"), enlarged(resting.get(), arrows));
    }
    sheet.newRow();
    {
        const auto unticked = dialog(4, 1, 0);
        sheet.add(QStringLiteral("\"Show on screen\" not ticked"), enlarged(unticked.get(), notice));
        hoverOver(unticked->findChild<QWidget*>(QStringLiteral("notice")));
        sheet.add(QStringLiteral("not ticked, pointer on it"), enlarged(unticked.get(), notice));
        const auto ticked = dialog(4, 1, 1);
        sheet.add(QStringLiteral("ticked"), enlarged(ticked.get(), notice));
    }
}

void addAutoBoxes(Sheet& sheet) {
    namespace P = layout::profile_settings;
    const QImage normal = skin("profile selection_normal.jpg");
    const QImage over = skin("profile selection_over.jpg");
    const QImage down = skin("profile selection_down.jpg");
    // The cast in the last state is valid because this helper passes only CBitmapBtn2 boxes to
    // these functions.
    const std::vector<StateCase> states = {
        {"off", [](QWidget*) {}},
        {"off, pointer on it", [](QWidget* box) { hoverOver(box); }},
        {"on", [](QWidget* box) { static_cast<CBitmapBtn2*>(box)->SetLatched(true); }},
    };
    const QRect area = P::autoButton(0).adjusted(-6, -4, 6, 4);
    for (const StateCase& state : states) {
        SkinPanel panel(normal);
        CBitmapBtn2 box(&panel);
        box.SetFaces(normal, over, down, normal, P::autoButton(0));
        state.apply(&box);
        // The panel is grabbed instead of the box, so that the margin of skin around the box is in
        // the picture.
        panel.show();
        sheet.add(QStringLiteral("AUTO box: %1 (3x)").arg(QLatin1String(state.label)), enlarged(&panel, area));
    }
}

} // namespace

QImage buttonsPage() {
    Sheet sheet(QStringLiteral("Buttons in every state"), 900);
    addDialogButtons(sheet);
    sheet.newRow();
    addMenuItems(sheet);
    sheet.newRow();
    addMouseButtons(sheet);
    sheet.newRow();
    addProfileSwitchFaces(sheet);
    sheet.newRow();
    addAutoBoxes(sheet);
    return sheet.render();
}

} // namespace vexa::gallery
