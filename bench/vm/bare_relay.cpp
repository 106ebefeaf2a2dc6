// The floor the driver's pass-through is measured against in the virtual machine: grab a keyboard, make
// its virtual twin through uinput and copy what each read gives to the twin in one write, as the driver
// does, and nothing else. It ends on SIGTERM or when the keyboard goes away.

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace {

volatile sig_atomic_t g_ending = 0;

void onSignal(int) {
    g_ending = 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vm_bare_relay /dev/input/eventN\n");
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    libevdev* keyboard = nullptr;
    if (fd < 0 || libevdev_new_from_fd(fd, &keyboard) < 0) {
        std::perror(argv[1]);
        return 1;
    }
    libevdev_uinput* twin = nullptr;
    if (libevdev_uinput_create_from_device(keyboard, LIBEVDEV_UINPUT_OPEN_MANAGED, &twin) < 0 ||
        libevdev_grab(keyboard, LIBEVDEV_GRAB) < 0) {
        std::fprintf(stderr, "vm_bare_relay: cannot make the twin or grab the keyboard\n");
        return 1;
    }
    std::printf("vm_bare_relay: relaying\n");
    std::fflush(stdout);
    input_event events[64];
    while (g_ending == 0) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, -1) != 1) {
            continue;
        }
        const ssize_t got = read(fd, events, sizeof events);
        if (got <= 0 || write(libevdev_uinput_get_fd(twin), events, static_cast<std::size_t>(got)) != got) {
            break;
        }
    }
    libevdev_grab(keyboard, LIBEVDEV_UNGRAB);
    libevdev_uinput_destroy(twin);
    libevdev_free(keyboard);
    close(fd);
    return 0;
}
