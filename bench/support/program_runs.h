#pragma once

// For benchmarks that start the programs: a session that is not the user's, and what a started program
// holds in memory.

#include <QTemporaryDir>
#include <QtGlobal>

namespace vexa::bench {

// Points the programs at a runtime folder (for the single-instance lock) and a settings store inside
// `session`, with no display, their debug lines on and no driver started for them. Call before the
// application object is made.
void useOwnSession(const QTemporaryDir& session);

// The program's resident memory now, from the kernel's account of it; 0 when that cannot be read.
double residentKiB(qint64 pid);

} // namespace vexa::bench
