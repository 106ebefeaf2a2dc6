#include "workbench/panels/profile_set_dlg.h"

#include "common/settings/profile_file.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_text.h"
#include "workbench/dialogs/program_file_dialog.h"
#include "workbench/panel_messages.h"
#include "workbench/panels/file_message.h"
#include "workbench/panels/profile_file_dialog.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

namespace vexa {
namespace {

namespace L = layout::profile_settings;

constexpr int RESET_DELAY_MS = 500;
constexpr quint32 WHITE = 0xFFFFFF;
// Button colours hold red in the low byte, so this is the same orange as ORANGE_FILL: red 0xFF,
// green 0xAF (175), blue 0.
constexpr quint32 ORANGE = 0x00AFFF;
const QColor ORANGE_FILL(255, 175, 0);
const QColor GREY_FILL(96, 96, 96);
const QColor MESSAGE_COLOR(255, 96, 64);

// encodeName gives the bytes Qt itself uses for file names, so the profile file code opens the
// very file the dialog returned.
std::filesystem::path localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void setTextColors(CBitmapBtn2* button, quint32 normal, quint32 hover, quint32 pressed) {
    button->m_normalTextColor = normal;
    button->m_hoverTextColor = hover;
    button->m_pressedTextColor = pressed;
}

} // namespace

CProfileSetDlg::CProfileSetDlg(QWidget* owner, SettingsBlock& shared, TextSource texts, PanelNotify notify)
    : SkinnedPanel(owner, UM_PROFILESET_NOTIFY, std::move(notify)), m_shared(shared), m_texts(std::move(texts)) {
    // One click gives one notice; a repeating timer would ask again every 500 ms until it was
    // stopped.
    m_resetTimer.setSingleShot(true);
    m_resetTimer.setInterval(RESET_DELAY_MS);
    connect(&m_resetTimer, &QTimer::timeout, this, [this] { this->notify(panel_notify::CONFIRM); });
    // The buttons must exist before RefreshProfileList, which sets their latches from the copy
    // loaded in between.
    createWindow();
    m_copy.load(m_shared);
    RefreshProfileList();
}

void CProfileSetDlg::createWindow() {
    const DialogPictures pictures = loadDialogPictures(QStringLiteral("profile selection"),
                                                       QStringLiteral("profile selection_normal.jpg"), L::SIZE);
    m_normal = pictures.normal;
    const QString section = QStringLiteral("PROFILESET");
    m_export =
        addSkinButton(*this, pictures, L::EXPORT, m_texts(section, QStringLiteral("EXPORT")), QStringLiteral("export"));
    m_import =
        addSkinButton(*this, pictures, L::IMPORT, m_texts(section, QStringLiteral("IMPORT")), QStringLiteral("import"));
    setTextColors(m_export, WHITE, ORANGE, WHITE);
    setTextColors(m_import, WHITE, ORANGE, WHITE);
    const QString other = QStringLiteral("OTHER");
    m_ok = addSkinButton(*this, pictures, L::OK, m_texts(other, QStringLiteral("OK")), QStringLiteral("ok"));
    m_cancel =
        addSkinButton(*this, pictures, L::CANCEL, m_texts(other, QStringLiteral("CANCEL")), QStringLiteral("cancel"));
    createRowButtons(pictures);
    takeSkinShape(*this, pictures);
}

void CProfileSetDlg::createRowButtons(const DialogPictures& pictures) {
    // AUTO has a hover face of its own, so that its on state (the pressed face) is never taken for the
    // pointer resting on it.
    const QString resetText = m_texts(QStringLiteral("PROFILESET"), QStringLiteral("RESET"));
    for (int row = 0; row < PROFILE_COUNT; ++row) {
        m_auto[row] = addSkinButton(*this, pictures, L::autoButton(row), {}, QStringLiteral("auto%1").arg(row));
        m_reset[row] =
            addSkinButton(*this, pictures, L::resetButton(row), resetText, QStringLiteral("reset%1").arg(row));
        m_reset[row]->m_fontHeight = 17;
        setTextColors(m_reset[row], 0, 0, WHITE);
    }
}

QString CProfileSetDlg::rowName(int row) const {
    return profileRowName(m_copy.profile(row), row, m_texts(QStringLiteral("PROFILESET"), QStringLiteral("PROFILE")));
}

// Needed after anything that may replace a record's AutoSwitch, such as a load, a reset or an
// import, as the buttons do not follow the copy by themselves.
void CProfileSetDlg::syncAutoButtons() {
    for (int row = 0; row < PROFILE_COUNT; ++row) {
        m_auto[row]->SetLatched(m_copy.profile(row).AutoSwitch != 0);
    }
}

// It does not reload m_copy, so edits not yet taken with OK survive. A caller that wants the
// shared image's state loads it first, as showEvent does.
void CProfileSetDlg::RefreshProfileList() {
    syncAutoButtons();
    update();
    m_resetTimer.stop();
    if (m_pendingReset >= 0) {
        m_reset[m_pendingReset]->SetLatched(false);
    }
    m_pendingReset = -1;
}

// An answer that comes when no reset waits is ignored, so a late one after a refresh or after
// closing empties nothing.
void CProfileSetDlg::ConfirmProfileReset(bool confirmed) {
    if (m_pendingReset < 0) {
        return;
    }
    if (confirmed) {
        // This must come before endReset, which sets m_pendingReset to -1 and so forgets the row.
        m_copy.reset(m_pendingReset);
        syncAutoButtons();
        update();
    }
    endReset();
}

// Only one reset can wait at a time. If row 2 waits and row 5 is clicked, row 2 is unlatched and
// left as it was, and the timer starts again with the full 500 ms for row 5.
void CProfileSetDlg::startReset(int row) {
    if (m_pendingReset >= 0 && m_pendingReset != row) {
        m_reset[m_pendingReset]->SetLatched(false);
    }
    m_reset[row]->SetLatched(true);
    m_pendingReset = row;
    m_resetTimer.start();
}

// With no reset waiting this changes nothing, so finish can call it whichever button closed the
// panel.
void CProfileSetDlg::endReset() {
    m_resetTimer.stop();
    if (m_pendingReset >= 0) {
        m_reset[m_pendingReset]->SetLatched(false);
    }
    m_pendingReset = -1;
}

void CProfileSetDlg::finish() {
    // A reset clicked just before closing is dropped: its confirmation would come up over a hidden panel.
    endReset();
    notify(panel_notify::CLOSE);
}

void CProfileSetDlg::command(QWidget* sender) {
    if (sender == m_ok) {
        // The copy is committed before finish, so the shared image is up to date when the owner
        // receives CLOSE.
        m_copy.commit(m_shared);
        finish();
    } else if (sender == m_cancel) {
        finish();
    } else if (sender == m_export) {
        exportProfile();
    } else if (sender == m_import) {
        importProfile();
    } else {
        rowCommand(sender);
    }
}

// Buttons are matched by pointer, and the loop index gives the row. A sender found in neither
// array has no effect.
void CProfileSetDlg::rowCommand(QWidget* sender) {
    for (int row = 0; row < PROFILE_COUNT; ++row) {
        if (sender == m_auto[row]) {
            m_copy.toggleAuto(row);
            m_auto[row]->SetLatched(m_copy.profile(row).AutoSwitch != 0);
            return;
        }
        if (sender == m_reset[row]) {
            startReset(row);
            return;
        }
    }
}

void CProfileSetDlg::chooseProgram(int row) {
    // The name is what counts: it need not be a file here (a Windows program's "notepad.exe").
    const QString path = chooseProgramFile(this, {}, ProgramNaming::AnyName);
    if (path.isEmpty()) {
        return;
    }
    m_copy.bindProgram(row, programFileName(path));
    update();
}

void CProfileSetDlg::exportProfile() {
    const QString path = chooseExportFile(this);
    if (path.isEmpty()) {
        return;
    }
    // The record comes from the working copy, so the file also holds edits not yet taken with OK.
    // An empty reason on success clears the message of an earlier failure.
    const ProfileFileResult result = writeProfileFile(localPath(path), m_copy.highlightedProfile());
    m_fileMessage = QString::fromStdString(result.reason);
    update();
}

void CProfileSetDlg::importProfile() {
    const QString path = chooseImportFile(this);
    if (path.isEmpty()) {
        return;
    }
    // The record is read into the working copy, so CANCEL still discards an import.
    const ProfileFileResult result = readProfileFile(localPath(path), m_copy.highlightedProfile());
    m_fileMessage = QString::fromStdString(result.reason);
    syncAutoButtons();
    update();
}

void CProfileSetDlg::showEvent(QShowEvent* event) {
    // Every showing starts from the shared image: what was not taken with OK is dropped.
    m_copy.load(m_shared);
    m_fileMessage.clear();
    // This follows the load because the latches are set from the copy. It also drops a reset left
    // waiting from an earlier showing.
    RefreshProfileList();
    SkinnedPanel::showEvent(event);
}

void CProfileSetDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The test is whether a row was found, not its number, so row 0 counts as a hit. Only the
        // copy's ProfileCurrent changes here.
        if (const std::optional<int> row = profile_rows::rowOfBand(event->position().toPoint())) {
            m_copy.highlight(*row);
            update();
        }
    }
    SkinnedPanel::mousePressEvent(event);
}

void CProfileSetDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Qt sends an ordinary press first, so a double click inside the band also leaves that row
        // highlighted.
        if (const std::optional<int> row = profile_rows::rowOfProgramCell(event->position().toPoint())) {
            chooseProgram(*row);
        }
    }
}

void CProfileSetDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_normal);
    const QString section = QStringLiteral("PROFILESET");
    painter.setFont(skinFont(QString::fromLatin1(FACE_CAPTION), 18, 700));
    painter.setPen(ORANGE_FILL);
    drawSingleLine(painter, L::TITLE, m_texts(section, QStringLiteral("TITLE")), Qt::AlignLeft);
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 16, 400));
    painter.setPen(Qt::white);
    drawSingleLine(painter, L::HEADING_NAME, m_texts(section, QStringLiteral("NAME")), Qt::AlignLeft);
    drawSingleLine(painter, L::HEADING_APP, m_texts(section, QStringLiteral("APP")), Qt::AlignLeft);
    drawSingleLine(painter, L::HEADING_AUTO, m_texts(section, QStringLiteral("AUTO")), Qt::AlignLeft);
    drawSingleLine(painter, L::HEADING_RESET, m_texts(section, QStringLiteral("RESET")), Qt::AlignLeft);
    paintRows(painter);
    if (!m_fileMessage.isEmpty()) {
        painter.setPen(MESSAGE_COLOR);
        drawFileMessage(painter, m_fileMessage);
    }
}

void CProfileSetDlg::paintRows(QPainter& painter) const {
    const int highlighted = m_copy.highlighted();
    for (int row = 0; row < PROFILE_COUNT; ++row) {
        // The band is filled first because the fill would cover the texts. A row without a bound
        // program shows just the bare band in its program cell.
        painter.fillRect(profile_rows::band(row), row == highlighted ? ORANGE_FILL : GREY_FILL);
        drawSingleLine(painter, profile_rows::nameCell(row), rowName(row), Qt::AlignLeft);
        const std::u16string_view program = fieldText(m_copy.profile(row).Exe);
        if (!program.empty()) {
            drawSingleLine(painter, profile_rows::programCell(row), QString::fromStdU16String(std::u16string(program)),
                           Qt::AlignLeft);
        }
    }
}

} // namespace vexa
