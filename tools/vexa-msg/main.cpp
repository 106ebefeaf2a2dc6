/*
 * Connects the command line to the message bus and returns the command's exit code.
 */
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/runtime/runtime_dir.h"
#include "tools/vexa-msg/msg_command.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    if (!vexa::platform::requireFolder(vexa::platform::runtimeFolder(), "vexa-msg")) {
        return 1;
    }
    QCoreApplication application(argc, argv);
    // Declared before the bus built on it, so that it is destroyed after it.
    vexa::platform::QtLoop loop;
    vexa::platform::SocketBus bus(loop);
    // Skips the program name, so the command is element 0.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return vexa::tools::runMessageCommand(arguments, bus, std::cout, std::cerr);
}
