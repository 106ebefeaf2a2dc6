/*
 * Finds the row under a mouse point and makes the panel's edits on a private copy of the settings
 * image. load fills the copy, the row methods change it, and commit writes it back. The methods
 * that edit a record index the array unchecked, so the row must be below PROFILE_COUNT.
 */
#include "workbench/panels/profile_rows.h"

#include <QFileInfo>

#include <cstring>

namespace vexa {

namespace profile_rows {
namespace {

std::optional<int> rowWhere(const QPoint& point, QRect (*area)(int)) {
    for (int row = 0; row < PROFILE_COUNT; ++row) {
        if (area(row).contains(point)) {
            return row;
        }
    }
    return std::nullopt;
}

} // namespace

// Row 0's band covers y 93 to 112 and row 1's 115 to 134, so a point at y 113 or 114 hits no row.
std::optional<int> rowOfBand(const QPoint& point) {
    return rowWhere(point, [](int row) { return band(row); });
}

std::optional<int> rowOfProgramCell(const QPoint& point) {
    return rowWhere(point, [](int row) { return programCell(row); });
}

} // namespace profile_rows

QString profileRowName(const ProfileRecord& profile, int row, const QString& defaultName) {
    const std::u16string_view name = fieldText(profile.Name);
    if (!name.empty()) {
        return QString::fromStdU16String(std::u16string(name));
    }
    return QStringLiteral("%1 %2").arg(defaultName).arg(row + 1, 2, 10, QLatin1Char('0'));
}

std::u16string programFileName(const QString& path) {
    return QFileInfo(path).fileName().toStdU16String();
}

ProfileWorkingCopy::ProfileWorkingCopy() : m_block(std::make_unique<SettingsBlock>()) {}

void ProfileWorkingCopy::load(const SettingsBlock& shared) {
    *m_block = shared;
    // The highlighted row picks a record, so it must name one even when the shared image does not.
    m_block->ProfileCurrent = static_cast<std::uint32_t>(activeProfileIndex(shared));
}

// Whatever was changed in the shared image since the last load is overwritten as well.
void ProfileWorkingCopy::commit(SettingsBlock& shared) const {
    shared = *m_block;
}

ProfileRecord& ProfileWorkingCopy::highlightedProfile() {
    return activeProfile(*m_block);
}

int ProfileWorkingCopy::highlighted() const {
    return activeProfileIndex(*m_block);
}

void ProfileWorkingCopy::highlight(int row) {
    m_block->ProfileCurrent = static_cast<std::uint32_t>(row);
}

void ProfileWorkingCopy::toggleAuto(int row) {
    std::uint32_t& autoSwitch = m_block->Profiles[row].AutoSwitch;
    // Any nonzero value counts as on and becomes 0; only 0 becomes 1.
    autoSwitch = autoSwitch != 0 ? 0 : 1;
}

void ProfileWorkingCopy::bindProgram(int row, std::u16string_view fileName) {
    setFieldText(m_block->Profiles[row].Exe, fileName);
}

// The highlight stays where it was, and with its Name emptied the row shows the default name
// again.
void ProfileWorkingCopy::reset(int row) {
    std::memset(&m_block->Profiles[row], 0, sizeof(ProfileRecord));
}

} // namespace vexa
