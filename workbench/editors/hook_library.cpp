#include "workbench/editors/hook_library.h"

#include "platform/log/debug_log.h"
#include "platform/runtime/install_layout.h"

#include <dlfcn.h>

namespace vexa {

namespace {

constexpr char UNAVAILABLE[] = "capture unavailable: ";

// Names not found are gathered in `missing`, separated by commas, so that one message can report
// them all; the result is then null.
template <typename Function>
Function lookUp(void* module, const char* name, std::string& missing) {
    void* address = dlsym(module, name);
    if (address == nullptr) {
        missing += missing.empty() ? "" : ", ";
        missing += name;
    }
    return reinterpret_cast<Function>(address);
}

} // namespace

HookLibrary::HookLibrary(const std::filesystem::path& file) {
    // RTLD_NOW makes unresolved functions fail here instead of at a later call, and RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded afterwards.
    m_module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module == nullptr) {
        const char* error = dlerror();
        m_unavailable = UNAVAILABLE + std::string(error != nullptr ? error : file.c_str());
        return;
    }
    std::string missing;
    m_installhook = lookUp<hookbox::InstallHookFunction>(m_module, hookbox::INSTALL_HOOK, missing);
    m_removehook = lookUp<hookbox::RemoveHookFunction>(m_module, hookbox::REMOVE_HOOK, missing);
    m_SetHookStatus = lookUp<hookbox::SetHookStatusFunction>(m_module, hookbox::SET_HOOK_STATUS, missing);
    // A partly bound library stays loaded, and the functions that were found remain callable.
    if (!missing.empty()) {
        m_unavailable = UNAVAILABLE + file.string() + " lacks " + missing;
    }
}

HookLibrary::~HookLibrary() {
    if (m_module != nullptr) {
        dlclose(m_module);
    }
}

void HookLibrary::installhook(std::intptr_t window) {
    if (m_installhook != nullptr) {
        m_installhook(window);
    }
}

void HookLibrary::removehook() {
    if (m_removehook != nullptr) {
        m_removehook();
    }
}

void HookLibrary::SetHookStatus(std::int32_t status) {
    if (m_SetHookStatus != nullptr) {
        m_SetHookStatus(status);
    }
}

std::filesystem::path hookLibraryPath() {
    return platform::installLayout().libraries / hookbox::LIBRARY_FILE_NAME;
}

std::unique_ptr<KeyHook> bindHookBox() {
    auto library = std::make_unique<HookLibrary>(hookLibraryPath());
    if (!library->unavailableReason().empty()) {
        platform::debugLog(library->unavailableReason());
    }
    // Returned even when nothing was bound, as its methods then do nothing.
    return library;
}

} // namespace vexa
