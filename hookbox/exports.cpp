// The three functions of the library, bound by name (extern "C", the only symbols it exports).

#include "hookbox/hook.h"
#include "hookbox/hook_box.h"
#include "hookbox/posted_message.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include <type_traits>

namespace {

using vexa::hookbox::Hook;

// One hook for the process, as the functions carry no caller: the last installhook names the window,
// removehook removes it whoever installed it, and the status outlives both, as the dialogs that share
// the library expect (only one of them captures at a time).
QPointer<Hook> g_hook;
bool g_delivering = false;

// The hook's sources and the windows it posts to belong to the application's GUI thread.
bool onGuiThread() {
    const auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    return application != nullptr && QThread::currentThread() == application->thread();
}

} // namespace

#define HOOKBOX_EXPORT extern "C" __attribute__((visibility("default")))

HOOKBOX_EXPORT int installhook(std::intptr_t window) {
    if (!onGuiThread()) {
        return 0;
    }
    QWidget* widget = vexa::widgetOfHandle(window);
    if (widget == nullptr) {
        return 0;
    }
    if (g_hook) {
        g_hook->setWindow(widget);
    } else {
        g_hook = new Hook(widget, g_delivering);
    }
    return 1;
}

HOOKBOX_EXPORT int removehook() {
    if (!onGuiThread() || !g_hook) {
        return 0;
    }
    delete g_hook.data();
    return 1;
}

HOOKBOX_EXPORT int SetHookStatus(std::int32_t status) {
    if (!onGuiThread()) {
        return 0;
    }
    g_delivering = status != 0;
    if (g_hook) {
        g_hook->setDelivering(g_delivering);
    }
    return 1;
}

static_assert(std::is_same_v<decltype(&installhook), vexa::hookbox::InstallHookFunction>);
static_assert(std::is_same_v<decltype(&removehook), vexa::hookbox::RemoveHookFunction>);
static_assert(std::is_same_v<decltype(&SetHookStatus), vexa::hookbox::SetHookStatusFunction>);
