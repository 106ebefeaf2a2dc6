#pragma once

// An XEmbed tray of the test's own on an X server the test names: it takes the screen's tray selection,
// announces itself as trays do, and writes down the windows that ask to be docked. It docks nothing.

#include <string>
#include <vector>

struct _XDisplay;

namespace vexa::test {

class FakeXEmbedTray {
public:
    explicit FakeXEmbedTray(const std::string& displayName);
    ~FakeXEmbedTray();
    FakeXEmbedTray(const FakeXEmbedTray&) = delete;
    FakeXEmbedTray& operator=(const FakeXEmbedTray&) = delete;

    // False without the display or when another client owns the selection.
    bool start();
    // The windows that asked to be docked so far.
    std::vector<unsigned long> dockRequests();

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_opcode = 0;
    std::vector<unsigned long> m_requests;
};

} // namespace vexa::test
