/*
 * Runs a dialog in its own modal loop or hands it to the oldest queued answer; the queue and the
 * stack of running dialogs are shared by all callers.
 */
#include "workbench/controls/modal_run.h"

#include <QDialog>
#include <QPointer>

#include <deque>
#include <vector>

namespace vexa {
namespace {

std::deque<ModalAnswer>& answers() {
    static std::deque<ModalAnswer> queue;
    return queue;
}

std::vector<QPointer<QDialog>>& running() {
    static std::vector<QPointer<QDialog>> dialogs;
    return dialogs;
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
        running().emplace_back(&dialog);
        const int result = dialog.exec();
        running().pop_back();
        return result;
    }
    const ModalAnswer answer = std::move(answers().front());
    // Removed before it runs, so an answer that opens another modal dialog leaves that one the
    // next queued answer.
    answers().pop_front();
    dialog.setResult(0);
    dialog.show();
    answer(dialog);
    if (dialog.isVisible()) {
        dialog.done(0);
    }
    return dialog.result();
}

void endModalRuns() {
    for (auto dialog = running().rbegin(); dialog != running().rend(); ++dialog) {
        // The pointer is null when a dialog was destroyed while its entry was still listed.
        if (QDialog* shown = dialog->data(); shown != nullptr) {
            shown->done(0);
        }
    }
}

} // namespace vexa
