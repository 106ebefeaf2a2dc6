#pragma once

// What the profile panel does to its working copy of the settings image, and where its rows are, kept
// apart from the window so that the rules are tested without one. The working copy's ProfileCurrent is
// the highlighted row; OK copies the whole copy, header included, over the shared image.

#include "common/settings/settings_block.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

namespace vexa {

namespace profile_rows {
// Row i's band lies between R-20 and R, with R = 113 + 22*i.
constexpr int bottom(int row) {
    return 113 + 22 * row;
}
inline constexpr QRect band(int row) {
    return QRect(QPoint(14, bottom(row) - 20), QPoint(521, bottom(row) - 1));
}
inline constexpr QRect nameCell(int row) {
    return QRect(QPoint(17, bottom(row) - 21), QPoint(154, bottom(row) - 1));
}
inline constexpr QRect programCell(int row) {
    return QRect(QPoint(156, bottom(row) - 21), QPoint(333, bottom(row) - 1));
}
// The row whose band, or whose program cell, holds `point`; nothing outside them.
std::optional<int> rowOfBand(const QPoint& point);
std::optional<int> rowOfProgramCell(const QPoint& point);
} // namespace profile_rows

// The row's name: the profile's Name, or `defaultName` ("PROFILE" text) and the row number 01..10.
QString profileRowName(const ProfileRecord& profile, int row, const QString& defaultName);

// The file name of a chosen program with its extension and no folder: what the automatic switch
// compares a process's name with.
std::u16string programFileName(const QString& path);

class ProfileWorkingCopy {
public:
    ProfileWorkingCopy();

    // Takes a fresh copy of the shared image; earlier edits are dropped.
    void load(const SettingsBlock& shared);
    // Copies the whole working copy over the shared image.
    void commit(SettingsBlock& shared) const;

    const SettingsBlock& block() const { return *m_block; }
    const ProfileRecord& profile(int row) const { return m_block->Profiles[row]; }
    ProfileRecord& highlightedProfile();
    int highlighted() const;

    void highlight(int row);
    void toggleAuto(int row);
    void bindProgram(int row, std::u16string_view fileName);
    // The whole record becomes zero bytes: no name, no program, no AUTO, every key empty, layer 1.
    void reset(int row);

private:
    std::unique_ptr<SettingsBlock> m_block;
};

} // namespace vexa
