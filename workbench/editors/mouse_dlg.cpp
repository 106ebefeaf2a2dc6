/*
 * Lets the user choose one of five mouse functions by clicking a picture, the pictures acting like
 * radio buttons. One table ties each picture's name, place and function together, and its index is
 * also the index into m_pictures. Clicks arrive in command and end in choose, which keeps
 * m_nFunction and the latches in agreement. OK tells the parent to apply and then to close, CANCEL
 * only to close.
 */
#include "workbench/editors/mouse_dlg.h"

#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/rgn_button.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/editors/editor_notify.h"
#include "workbench/panel_messages.h"

namespace vexa {
namespace {

namespace M = layout::mouse_function;

// The name serves twice, as the button's object name and as the stem of its skin files ("_n", "_o"
// and "_d").
struct MousePicture {
    const char* name;
    QPoint position;
    FunctionCode function;
};

constexpr std::array<MousePicture, 5> PICTURES = {{
    {"mouse left", M::LEFT, FunctionCode::LEFT_BUTTON},
    {"mouse right", M::RIGHT, FunctionCode::RIGHT_BUTTON},
    {"mouse up", M::WHEEL_UP, FunctionCode::SCROLL_UP},
    {"mouse middle", M::MIDDLE, FunctionCode::MIDDLE_BUTTON},
    {"mouse down", M::WHEEL_DOWN, FunctionCode::SCROLL_DOWN},
}};

} // namespace

CMouseDlg::CMouseDlg(QWidget* parent, TextSource texts) : SkinnedDialog(parent), m_texts(std::move(texts)) {}

// Gives nullptr for a function that has no picture in the table, so callers must test the result.
CRgnButton* CMouseDlg::picture(FunctionCode function) const {
    for (std::size_t i = 0; i < PICTURES.size(); ++i) {
        if (PICTURES[i].function == function) {
            return m_pictures[i];
        }
    }
    return nullptr;
}

void CMouseDlg::createWindow() {
    const DialogPictures pictures =
        loadDialogPictures(QStringLiteral("mouse button"), QStringLiteral("mouse button_normal.jpg"), M::SIZE);
    m_normal = pictures.normal;
    for (std::size_t i = 0; i < PICTURES.size(); ++i) {
        auto* button = new CRgnButton(this);
        const QString name = QString::fromLatin1(PICTURES[i].name);
        button->setObjectName(name);
        const QString base = GetSkinPath(name);
        button->SetPictures(base + QStringLiteral("_n.bmp"), base + QStringLiteral("_o.bmp"),
                            base + QStringLiteral("_d.bmp"), base + QStringLiteral("_n.bmp"));
        button->m_toggleMode = true;
        button->Create(PICTURES[i].position);
        m_pictures[i] = button;
    }
    const QString other = QStringLiteral("OTHER");
    m_ok = addButton(pictures, M::OK, m_texts(other, QStringLiteral("OK")), QStringLiteral("ok"));
    m_cancel = addButton(pictures, M::CANCEL, m_texts(other, QStringLiteral("CANCEL")), QStringLiteral("cancel"));
    takeShape(pictures);
}

// Runs at each showing, so a choice made in an earlier one is not kept. It needs the pictures from
// createWindow, as choose writes to all of them.
void CMouseDlg::showEvent(QShowEvent* event) {
    SkinnedDialog::showEvent(event);
    // OK without a click stores the left button, so the left button is shown chosen.
    choose(FunctionCode::LEFT_BUTTON);
}

// After a click on the right button's picture, index 1 is latched and the other four are released,
// whatever their state was. Clicking the chosen picture again therefore leaves it chosen.
void CMouseDlg::choose(FunctionCode function) {
    m_nFunction = function;
    for (std::size_t i = 0; i < PICTURES.size(); ++i) {
        // The toggle of the click itself is overridden: only the chosen picture stays latched.
        m_pictures[i]->m_latched = PICTURES[i].function == function;
        m_pictures[i]->update();
    }
}

void CMouseDlg::command(QWidget* sender) {
    for (std::size_t i = 0; i < PICTURES.size(); ++i) {
        if (sender == m_pictures[i]) {
            choose(PICTURES[i].function);
            return;
        }
    }
    if (sender == m_ok) {
        // The message carries 0 and not the function, so the choice has to be read from the
        // dialog; that is why applying is announced before closing.
        sendToParent(this, {UM_MOUSE_NOTIFY, NOTIFY_APPLY, 0});
        postToParent(this, {UM_MOUSE_NOTIFY, NOTIFY_CLOSE, 0});
        done(RESULT_OK);
    } else if (sender == m_cancel) {
        postToParent(this, {UM_MOUSE_NOTIFY, NOTIFY_CLOSE, 0});
        done(RESULT_CANCEL);
    }
}

void CMouseDlg::paintEvent(QPaintEvent*) {
    paintBackgroundAndTitle(m_normal, M::TITLE, m_texts(QStringLiteral("MACRO"), QStringLiteral("TITLE")));
}

} // namespace vexa
