#pragma once

// The user manual as a PDF document: Markdown pages read by QTextDocument, printed by QPdfWriter.

#include <QString>
#include <QStringList>

namespace vexa::manual {

// Writes the pages, in their order, to `output` as A4 pages, each picture scaled down to the text's
// width. The problem in words, or nothing when the PDF was written.
QString writeManual(const QString& output, const QString& pictures, const QStringList& pages);

} // namespace vexa::manual
