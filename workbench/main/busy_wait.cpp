#include "workbench/main/busy_wait.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>

namespace vexa {

BusyWait::BusyWait() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    qApp->installEventFilter(this);
}

BusyWait::~BusyWait() {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool BusyWait::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        // A click now would act on an image that is being saved, or start a second save.
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace vexa
