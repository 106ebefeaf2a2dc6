#include "workbench/editors/singlekey_dlg.h"

#include "hookbox/hook_box.h"
#include "platform/log/debug_log.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/editors/editor_notify.h"
#include "workbench/editors/key_names.h"
#include "workbench/panel_messages.h"

namespace vexa {
namespace {

namespace S = layout::single_key;

constexpr quint32 WHITE = 0xFFFFFF;

} // namespace

CSinglekeyDlg::CSinglekeyDlg(QWidget* parent, KeyHookFactory hooks, TextSource texts)
    : SkinnedDialog(parent), m_hooks(std::move(hooks)), m_texts(std::move(texts)) {}

// Empty before createWindow has made the field, as well as while no key is captured.
QString CSinglekeyDlg::keyFieldText() const {
    return m_keyField != nullptr ? m_keyField->text() : QString();
}

void CSinglekeyDlg::createWindow() {
    const DialogPictures pictures =
        loadDialogPictures(QStringLiteral("key behavior"), QStringLiteral("key behavior_normal.jpg"), S::SIZE);
    m_normal = pictures.normal;
    // The key field looks like a label: every face is the background.
    m_keyField = addButton({pictures.mask, pictures.normal, pictures.normal, pictures.normal, pictures.size},
                           S::KEY_FIELD, {}, QStringLiteral("keyField"));
    // The field lies on the dark background, where the buttons' black text would not be read.
    m_keyField->m_normalTextColor = WHITE;
    m_keyField->m_hoverTextColor = WHITE;
    m_keyField->m_pressedTextColor = WHITE;
    const QString other = QStringLiteral("OTHER");
    m_ok = addButton(pictures, S::OK, m_texts(other, QStringLiteral("OK")), QStringLiteral("ok"));
    m_cancel = addButton(pictures, S::CANCEL, m_texts(other, QStringLiteral("CANCEL")), QStringLiteral("cancel"));
    takeShape(pictures);
    m_hook.bind(m_hooks);
}

// The old key and its name are cleared before the hook starts, so the first reported keystroke
// meets an empty capture.
void CSinglekeyDlg::showEvent(QShowEvent* event) {
    SkinnedDialog::showEvent(event);
    m_capture.reset();
    m_keyField->SetText({});
    m_hook.start(this);
}

void CSinglekeyDlg::hideEvent(QHideEvent* event) {
    m_hook.stop();
    SkinnedDialog::hideEvent(event);
}

// Events that carry no hook key go on to the base class. The answer of OnHookKey is not used on
// this path.
void CSinglekeyDlg::customEvent(QEvent* event) {
    if (const std::optional<HookKey> key = hookKeyOf(event)) {
        OnHookKey(key->code, key->flags);
        return;
    }
    SkinnedDialog::customEvent(event);
}

// Only the low 8 bits of the code count. A press and a release both reach the capture rule, which
// needs the release to know when the key asked about is let go.
int CSinglekeyDlg::OnHookKey(std::uintptr_t code, std::intptr_t flags) {
    const auto key = static_cast<std::uint32_t>(code & 0xFF);
    switch (m_capture.offer(key, (flags & hookbox::HOOK_KEY_UP) != 0)) {
    case SingleKeyCapture::Outcome::TAKEN:
        acceptKey(key);
        return 1;
    case SingleKeyCapture::Outcome::TAKEN_WITHOUT_ASKING:
        acceptKey(key);
        return 0;
    case SingleKeyCapture::Outcome::ASK_TO_REPLACE:
        postToParent(this, {UM_SINGLEKEY_NOTIFY, NOTIFY_CONFIRM, static_cast<qintptr>(key)});
        return 0;
    case SingleKeyCapture::Outcome::IGNORED:
        return 0;
    }
    return 0;
}

// The capture already holds the new key after confirm; acceptKey then only brings the shown name
// up to date.
void CSinglekeyDlg::ConfirmReplacement(std::uint32_t code) {
    m_capture.confirm(code);
    acceptKey(code);
}

// Shows and logs the key's name without touching m_capture. The code is masked because
// ConfirmReplacement passes it on whole.
void CSinglekeyDlg::acceptKey(std::uint32_t code) {
    const QString name = QString::fromStdU16String(GetKeyName(code & 0xFF));
    if (m_keyField != nullptr) {
        m_keyField->SetText(name);
    }
    platform::debugLog("single key captured: " + name.toStdString());
}

void CSinglekeyDlg::command(QWidget* sender) {
    if (sender == m_ok) {
        finish(true);
    } else if (sender == m_cancel) {
        finish(false);
    }
}

// NOTIFY_APPLY is posted before NOTIFY_CLOSE. The parent can still read capturedKey when it
// handles them, because the capture is reset only at the next showing.
void CSinglekeyDlg::finish(bool apply) {
    done(apply ? RESULT_OK : RESULT_CANCEL);
    if (apply) {
        postToParent(this, {UM_SINGLEKEY_NOTIFY, NOTIFY_APPLY, 0});
    }
    postToParent(this, {UM_SINGLEKEY_NOTIFY, NOTIFY_CLOSE, 0});
}

void CSinglekeyDlg::paintEvent(QPaintEvent*) {
    paintBackgroundAndTitle(m_normal, S::TITLE, m_texts(QStringLiteral("MACRO"), QStringLiteral("TITLE")));
}

} // namespace vexa
