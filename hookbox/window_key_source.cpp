#include "hookbox/window_key_source.h"

#include "hookbox/key_mapping.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace vexa::hookbox {

WindowKeySource::WindowKeySource(KeySink sink, CapturingWindow window)
    : m_sink(std::move(sink)), m_window(std::move(window)) {
    // Every key event of a native window passes the application first, once, before it goes on to the
    // focus widget (and maybe up to its parents).
    QCoreApplication::instance()->installEventFilter(this);
}

void WindowKeySource::setEnabled(bool enabled) {
    m_enabled = enabled;
}

bool WindowKeySource::eventFilter(QObject* watched, QEvent* event) {
    if (!m_enabled || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) {
        return false;
    }
    QWidget* window = m_window();
    if (window == nullptr || watched != window->window()->windowHandle()) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool released = event->type() == QEvent::KeyRelease;
    if (released && key->isAutoRepeat()) {
        return false;
    }
    if (const auto vk = virtualKeyOfXKey(key->nativeVirtualKey(), key->nativeScanCode())) {
        m_sink(*vk, released);
    }
    return false;
}

} // namespace vexa::hookbox
