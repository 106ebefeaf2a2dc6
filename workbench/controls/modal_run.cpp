/*
 * Runs a dialog in its modal loop, or hands it to the oldest queued answer, from one queue shared
 * by the whole process.
 */
#include "workbench/controls/modal_run.h"

#include <QDialog>

#include <deque>

namespace vexa {
namespace {

std::deque<ModalAnswer>& answers() {
    static std::deque<ModalAnswer> queue;
    return queue;
}

} // namespace

void setNextModalAnswer(ModalAnswer answer) {
    answers().push_back(std::move(answer));
}

void clearModalAnswers() {
    answers().clear();
}

int runModal(QDialog& dialog) {
    if (answers().empty()) {
        return dialog.exec();
    }
    // The answer leaves the queue before it runs, so a dialog it opens through runModal takes the
    // next answer, not this one again.
    const ModalAnswer answer = std::move(answers().front());
    answers().pop_front();
    dialog.setResult(0);
    dialog.show();
    answer(dialog);
    if (dialog.isVisible()) {
        dialog.done(0);
    }
    return dialog.result();
}

} // namespace vexa
