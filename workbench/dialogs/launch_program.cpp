#include "workbench/dialogs/launch_program.h"

#include "platform/shell/executable_description.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_text.h"
#include "workbench/dialogs/function_records.h"
#include "workbench/dialogs/program_file_dialog.h"

#include <QFile>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace vexa {
namespace {

namespace P = layout::program_launch;

const QColor VALUE_COLOUR(207, 207, 207);
const QColor TITLE_COLOUR(255, 175, 0);
constexpr quint32 WHITE = 0xFFFFFF;

} // namespace

CLaunchProgram::CLaunchProgram(QWidget* parent, TextSource texts, DescriptionLookup describe)
    : SkinnedDialog(parent), m_texts(std::move(texts)), m_describe(std::move(describe)) {
    connect(&m_lookup, &QFutureWatcherBase::finished, this, [this] { showDescription(); });
}

// A lookup still running goes on with its own copies and its result is dropped.
CLaunchProgram::~CLaunchProgram() = default;

CLaunchProgram::DescriptionLookup CLaunchProgram::programDescription() {
    return [](const std::string& path) { return platform::executableDescription(path); };
}

// Copies both texts out of the record, so the record need not outlive this call. No repaint is
// requested, as this is meant to run before the dialog is shown.
void CLaunchProgram::SetFrom(const ButtonRecord& record) {
    const ProgramLaunch program = programLaunchOf(record);
    m_strPath = QString::fromStdU16String(program.path);
    m_strDescription = QString::fromStdU16String(program.title);
}

void CLaunchProgram::StoreInto(ButtonRecord& record) {
    m_lookup.waitForFinished();
    showDescription();
    storeProgramLaunch(record, {m_strPath.toStdU16String(), m_strDescription.toStdU16String()});
}

void CLaunchProgram::createWindow() {
    const DialogPictures pictures = loadDialogPictures(QStringLiteral("program selection"),
                                                       QStringLiteral("program selection_normal.jpg"), P::SIZE);
    m_normal = pictures.normal;
    const QString other = QStringLiteral("OTHER");
    m_browse = addButton(pictures, P::BROWSE, m_texts(other, QStringLiteral("BROWSE")), QStringLiteral("browse"));
    m_browse->m_normalTextColor = WHITE;
    m_browse->m_hoverTextColor = WHITE;
    m_browse->m_pressedTextColor = WHITE;
    setEndButtons(addButton(pictures, P::OK, m_texts(other, QStringLiteral("OK")), QStringLiteral("ok")),
                  addButton(pictures, P::CANCEL, m_texts(other, QStringLiteral("CANCEL")), QStringLiteral("cancel")));
    takeShape(pictures);
}

void CLaunchProgram::browse() {
    const QString chosen = chooseProgramFile(this, m_strPath);
    if (chosen.isEmpty()) {
        return;
    }
    m_strPath = chosen;
    m_strDescription.clear();
    m_lookupShown = false;
    // Watching the new lookup drops what an earlier one still had to report.
    m_lookup.setFuture(QtConcurrent::run(
        [describe = m_describe, path = QFile::encodeName(chosen).toStdString()] { return describe(path); }));
    update();
}

void CLaunchProgram::showDescription() {
    if (m_lookupShown || !m_lookup.isFinished()) {
        return;
    }
    m_lookupShown = true;
    m_strDescription = QString::fromStdU16String(m_lookup.result());
    update();
}

void CLaunchProgram::command(QWidget* sender) {
    if (sender == m_browse) {
        browse();
    }
}

void CLaunchProgram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_normal);
    const QString other = QStringLiteral("OTHER");
    painter.setFont(skinFont(QString::fromLatin1(FACE_CAPTION), 18, 400));
    painter.setPen(TITLE_COLOUR);
    drawSingleLine(painter, P::TITLE, m_texts(other, QStringLiteral("PROGRAM")), Qt::AlignLeft);
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 16, 400));
    painter.setPen(Qt::white);
    drawSingleLine(painter, P::DESCRIPTION_LABEL, m_texts(other, QStringLiteral("SHORTCUT")), Qt::AlignLeft);
    drawSingleLine(painter, P::PATH_LABEL, m_texts(other, QStringLiteral("PATH")), Qt::AlignLeft);
    // The description and the path are only shown, never typed: plain text on the dialog's body, not
    // light boxes that look like fields to type in.
    painter.setPen(VALUE_COLOUR);
    drawSingleLine(painter, P::DESCRIPTION_BOX, m_strDescription, Qt::AlignLeft);
    drawSingleLine(painter, P::PATH_BOX, m_strPath, Qt::AlignLeft);
}

} // namespace vexa
