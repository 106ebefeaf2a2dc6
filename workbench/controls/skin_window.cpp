#include "workbench/controls/skin_window.h"

#include <QWidget>

namespace vexa {

void prepareSkinnedPainting(QWidget* widget) {
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->setAttribute(Qt::WA_NoSystemBackground);
}

void applyWindowRegion(QWidget* widget, const std::optional<QRegion>& region) {
    if (!region) {
        return;
    }
    if (region->isEmpty()) {
        // Qt reads an empty mask as "no mask"; a region beside the window hides all of it instead.
        widget->setMask(QRegion(-1, -1, 1, 1));
        return;
    }
    widget->setMask(*region);
}

} // namespace vexa
