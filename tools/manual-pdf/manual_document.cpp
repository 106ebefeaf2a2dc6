/*
 * Turns Markdown pages into one A4 PDF. The pages are joined into a single text and parsed by a
 * QTextDocument, whose pictures are then resized and whose chapters get page breaks before it is
 * printed. Both edits work on the parsed document, so they must come after setMarkdown and before
 * print. Problems travel back as text, and an empty string means success.
 */
#include "tools/manual-pdf/manual_document.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

namespace vexa::manual {

namespace {

// The text's width in the document's units (1/96 inch): A4 less two margins of 20 mm.
constexpr double MARGIN_MM = 20.0;
// (210 - 40) / 25.4 * 96 is about 642.5 units wide; the height below comes to about 971.3.
constexpr double TEXT_WIDTH = (210.0 - 2 * MARGIN_MM) / 25.4 * 96.0;
constexpr double TEXT_HEIGHT = (297.0 - 2 * MARGIN_MM) / 25.4 * 96.0;

// On failure the problem is filled in and the text is empty. The caller must test the problem,
// because empty pages also give next to no text without being an error.
QString readPages(const QStringList& pages, QString& problem) {
    QString markdown;
    for (const QString& page : pages) {
        QFile file(page);
        if (!file.open(QIODevice::ReadOnly)) {
            problem = page + QStringLiteral(": ") + file.errorString();
            return {};
        }
        // The blank line ends the last paragraph of a page, so that it does not run into the first
        // one of the next page.
        markdown += QString::fromUtf8(file.readAll()) + QStringLiteral("\n\n");
    }
    return markdown;
}

// Every picture at its own size, or narrower to fit the text; a picture that is missing is a problem.
QString fitPictures(QTextDocument& document, const QString& pictures) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.isImageFormat()) {
                continue;
            }
            QTextImageFormat image = format.toImageFormat();
            const QImage picture(pictures + QLatin1Char('/') + image.name());
            if (picture.isNull()) {
                return QStringLiteral("the picture ") + image.name() + QStringLiteral(" is not in ") + pictures;
            }
            // The smallest factor wins, and 1.0 keeps small pictures from being enlarged. A 1280 x
            // 800 picture has the factors 0.502 for the width and 0.729 for 60% of the text
            // height, so it becomes about 642 x 402.
            const double scale = std::min({1.0, TEXT_WIDTH / picture.width(), TEXT_HEIGHT * 0.6 / picture.height()});
            image.setWidth(picture.width() * scale);
            image.setHeight(picture.height() * scale);
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.fragment().position());
            // Moving with KeepAnchor selects exactly this fragment, so the new format touches no
            // neighbouring text.
            cursor.setPosition(fragment.fragment().position() + fragment.fragment().length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
    return {};
}

// Each chapter (a first-level heading) after the first begins a page.
void startChaptersOnNewPages(QTextDocument& document) {
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1) {
            continue;
        }
        // The first chapter is left alone, since a break before it could leave an empty page at
        // the front.
        if (!first) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
        }
        first = false;
    }
}

} // namespace

QString writeManual(const QString& output, const QString& pictures, const QStringList& pages) {
    QString problem;
    const QString markdown = readPages(pages, problem);
    if (!problem.isEmpty()) {
        return problem;
    }
    QTextDocument document;
    // The trailing slash matters: without it a relative picture name would replace the folder's
    // own name instead of being looked up inside it.
    document.setBaseUrl(QUrl::fromLocalFile(pictures + QLatin1Char('/')));
    document.setMarkdown(markdown);
    // The page is the text area alone; the margins come from the writer's page layout below.
    document.setPageSize(QSizeF(TEXT_WIDTH, TEXT_HEIGHT));
    if (problem = fitPictures(document, pictures); !problem.isEmpty()) {
        return problem;
    }
    startChaptersOnNewPages(document);

    QPdfWriter writer(output);
    writer.setTitle(QStringLiteral("Vexa keyboard suite: user manual"));
    writer.setCreator(QStringLiteral("manual-pdf"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(MARGIN_MM, MARGIN_MM, MARGIN_MM, MARGIN_MM), QPageLayout::Millimeter));
    document.print(&writer);
    // print returns no result, so the file itself is checked.
    if (!QFile::exists(output) || QFile(output).size() == 0) {
        return QStringLiteral("no PDF was written to ") + output;
    }
    return {};
}

} // namespace vexa::manual
