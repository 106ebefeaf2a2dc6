#pragma once

// The hook library bound by file name at run time, as a key dialog binds it: the library is loaded from a
// path and its three functions are looked up by name. Whatever is missing is skipped when called, and
// unavailableReason() says why capture is off.

#include "hookbox/hook_box.h"
#include "workbench/editors/key_hook.h"

#include <filesystem>
#include <string>

namespace vexa {

class HookLibrary final : public KeyHook {
public:
    explicit HookLibrary(const std::filesystem::path& file);
    // Frees the library.
    ~HookLibrary() override;
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    bool loaded() const { return m_module != nullptr; }
    // Empty while all three functions are bound; else "capture unavailable: " and why.
    const std::string& unavailableReason() const { return m_unavailable; }

    void installhook(std::intptr_t window) override;
    void removehook() override;
    void SetHookStatus(std::int32_t status) override;

private:
    void* m_module = nullptr;
    hookbox::InstallHookFunction m_installhook = nullptr;
    hookbox::RemoveHookFunction m_removehook = nullptr;
    hookbox::SetHookStatusFunction m_SetHookStatus = nullptr;
    std::string m_unavailable;
};

// "HookBox.so" in the library folder of the installation.
std::filesystem::path hookLibraryPath();

// The dialogs' binding: the library of the installation. Why capture is off goes to the debug log.
std::unique_ptr<KeyHook> bindHookBox();

} // namespace vexa
