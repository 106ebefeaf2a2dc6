#pragma once

// A user's store holds recorded macros, and a macro may hold a typed password: its folder and files
// are the user's alone. Internal to the registry.

#include <filesystem>
#include <string>

namespace vexa::platform {

// Makes the store's folder, and the folders above it that are missing, private folders of this user.
// The problem in one line when one of them, or the folder the first missing one would be made in,
// belongs to another user; empty when the store may be made there.
std::string ensureStoreFolder(const std::filesystem::path& folder);

// Creates the store file with mode 0600 when it is missing, so that SQLite, which gives its journal
// files the store's mode, makes those private too; takes group and others' rights from the store and
// its journal files that have them.
void protectStoreFiles(const std::filesystem::path& file);

} // namespace vexa::platform
