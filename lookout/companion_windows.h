#pragma once

// At Lookout's end the programs it works with end too: the Workbench window that announced itself, the
// notice display "OSDMain", and Workbench's main window found by its title ("MAIN", "NAME").

#include "lookout/services.h"
#include "platform/bus/bus.h"

#include <string>

namespace vexa {

class BusCompanionWindows : public CompanionWindows {
public:
    BusCompanionWindows(platform::Bus& bus, std::string languageFile);

    // With an empty title text no window is looked up by title.
    void CloseCompanionWindows(platform::WindowHandle announcedWorkbench) override;

private:
    void closeByTitle(const std::string& title);

    platform::Bus& m_bus;
    std::string m_languageFile;
};

} // namespace vexa
