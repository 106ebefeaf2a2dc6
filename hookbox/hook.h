#pragma once

// The installed hook of the process: the window that receives UM_HOOK_KEY and the source of the keys.
// It is a child of the application object, so it never outlives the application's event loop.

#include "hookbox/key_source.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace vexa::hookbox {

class Hook final : public QObject {
public:
    Hook(QWidget* window, bool delivering);

    void setWindow(QWidget* window);
    void setDelivering(bool delivering);

private:
    void deliver(std::uint8_t vk, bool released);

    QPointer<QWidget> m_window;
    std::unique_ptr<KeySource> m_source;
};

} // namespace vexa::hookbox
