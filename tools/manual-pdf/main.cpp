// manual-pdf OUTPUT.pdf PICTURES_FOLDER PAGE.md...: the user manual, written in Markdown, as one PDF
// document. Pictures are named by file name and found in PICTURES_FOLDER (the gallery's pages).

#include "tools/manual-pdf/manual_document.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: manual-pdf OUTPUT.pdf PICTURES_FOLDER PAGE.md...\n", stderr);
        return 2;
    }
    const QString problem = vexa::manual::writeManual(arguments[1], arguments[2], arguments.mid(3));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "manual-pdf: %s\n", qPrintable(problem));
        return 1;
    }
    return 0;
}
