#pragma once

// The answers of a desktop's hot-key backend, handed to the answer handler from the event loop so that the
// caller of RegisterHotKey never sees its handler run inside that call. Answers still queued when the
// backend goes are dropped with it.

#include "platform/desktop/hot_keys.h"

#include <QObject>

namespace vexa::platform {

class HotKeyAnswers {
public:
    void setHandler(HotKeyAnswerHandler handler) { m_handler = std::move(handler); }
    // Without a handler or an event loop the answer is not delivered.
    void post(const HotKeyAnswer& answer);

private:
    QObject m_context;
    HotKeyAnswerHandler m_handler;
};

} // namespace vexa::platform
