#pragma once

// Every modal window of Workbench runs through runModal, so that a test can answer it: an answer queued
// with setNextModalAnswer is given the next dialog instead of a modal loop. The dialog is shown (its
// window and children exist), the answer acts on it as a user would, and runModal returns its result.

#include <functional>

class QDialog;

namespace vexa {

using ModalAnswer = std::function<void(QDialog& dialog)>;

// Answers are used in the order they were queued, one per run.
void setNextModalAnswer(ModalAnswer answer);
// Drops the answers no dialog used, so that they never reach a later test's dialogs.
void clearModalAnswers();

// The dialog's result: what exec() returns, or, with a queued answer, the result the answer ended it
// with (0 when the answer left it open; it is closed then).
int runModal(QDialog& dialog);

// Ends every modal run still going, the innermost first, each with 0 (neither OK nor CANCEL), so that a
// window closing below them (the main window, when Lookout ends it) is not kept waiting by their loops.
void endModalRuns();

} // namespace vexa
