#include "tests/input/x11_desktop.h"

#include "platform/desktop/x11_error_trap.h"
#include "tests/support/eventually.h"

#include <QCoreApplication>

#include <algorithm>
// Xlib defines None, Bool and Status as macros, so it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vexa::test {

namespace {

constexpr Patience PATIENCE{std::chrono::milliseconds(60000), std::chrono::milliseconds(20)};

std::string titleOf(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        // A window without a name gives an empty title.
        return {};
    }
    std::string title(name);
    XFree(name);
    return title;
}

// Windows come and go between listing them and asking about them; such a question simply has no answer.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

// Lists the direct children of the root window in the order of XQueryTree, from the bottom of the
// stack to the top. Unless hidden ones are asked for, only viewable windows are included.
std::vector<ShownWindow> topLevelWindows(Display* display, bool hiddenToo) {
    std::vector<ShownWindow> shown;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return shown;
    }
    // A menu or an editor may close between the two requests; without the trap Xlib would end this program
    // on the error, and the programs it started would live on.
    platform::X11ErrorTrap trap(display);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // Zero means the window vanished after it was listed, so it is left out. The coordinates
        // are relative to the parent, which is the root here, and so are screen positions.
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            (hiddenToo || attributes.map_state == IsViewable)) {
            shown.push_back({children[i], QRect(attributes.x, attributes.y, attributes.width, attributes.height),
                             titleOf(display, children[i])});
        }
    }
    XFree(children);
    return shown;
}

X11Desktop::X11Desktop(const std::string& displayName) : m_display(XOpenDisplay(displayName.c_str())) {
    // The handler applies to the whole process and not just this connection, and it stays in place
    // after the object is gone.
    XSetErrorHandler(ignoreErrors);
}

X11Desktop::~X11Desktop() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

std::optional<ShownWindow> X11Desktop::topmostAt(QPoint point) {
    const std::vector<ShownWindow> windows = stack();
    // Goes through the list backwards because the topmost window comes last, so the first hit is
    // the one that would receive a click at the point.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (window->rect.contains(point)) {
            return *window;
        }
    }
    return std::nullopt;
}

std::optional<QRect> X11Desktop::waitForWindowAt(QPoint corner) {
    std::optional<QRect> found;
    eventually(
        [&] {
            QCoreApplication::processEvents();
            for (const ShownWindow& window : stack()) {
                // The corner has to match exactly. The loop does not stop at a match, so of
                // several windows at the same corner the last listed is kept.
                if (window.rect.topLeft() == corner) {
                    found = window.rect;
                }
            }
            return found.has_value();
        },
        PATIENCE);
    return found;
}

bool X11Desktop::waitUntilGone(const QRect& gone) {
    return eventually(
        [&] {
            QCoreApplication::processEvents();
            // The whole rectangle is compared, so a window that merely moved or changed its size
            // counts as gone too.
            return std::ranges::none_of(stack(), [&](const ShownWindow& window) { return window.rect == gone; });
        },
        PATIENCE);
}

std::optional<ShownWindow> X11Desktop::waitForTitle(const std::string& title) {
    std::optional<ShownWindow> found;
    eventually(
        [&] {
            QCoreApplication::processEvents();
            for (const ShownWindow& window : stack()) {
                if (window.title == title) {
                    found = window;
                }
            }
            return found.has_value();
        },
        PATIENCE);
    return found;
}

bool X11Desktop::waitUntilNoneTitled(const std::string& title) {
    return eventually(
        [&] {
            QCoreApplication::processEvents();
            return std::ranges::none_of(stack(true), [&](const ShownWindow& window) { return window.title == title; });
        },
        PATIENCE);
}

bool X11Desktop::waitForFocus(unsigned long window) {
    return eventually(
        [&] {
            Window focus = 0;
            int revert = 0;
            // Asks the server afresh on each try, as the focus changes only after the program
            // concerned has reacted.
            XGetInputFocus(m_display, &focus, &revert);
            return focus == window;
        },
        PATIENCE);
}

void X11Desktop::moveTo(QPoint point) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), point.x(), point.y(), CurrentTime);
    XSync(m_display, False);
}

void X11Desktop::pressButton() {
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    XSync(m_display, False);
}

void X11Desktop::click(QPoint point) {
    moveTo(point);
    pressButton();
}

void X11Desktop::doubleClick(QPoint point) {
    click(point);
    // The pointer stays where click() left it, so both clicks hit the same spot, directly after
    // each other.
    pressButton();
}

void X11Desktop::tap(unsigned long keysym) {
    // Keycodes depend on the server's keymap, so the keysym is looked up for each tap. No modifier
    // is pressed along with the key.
    const KeyCode key = XKeysymToKeycode(m_display, keysym);
    XTestFakeKeyEvent(m_display, key, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, False, CurrentTime);
    XSync(m_display, False);
}

void X11Desktop::type(const std::string& text) {
    for (const char character : text) {
        // Works for characters whose keysym name is the character itself, as with letters and
        // digits: "a" names XK_a. Punctuation has longer names, such as "period".
        tap(XStringToKeysym(std::string(1, character).c_str()));
    }
}

void X11Desktop::pressReturn() {
    tap(XK_Return);
}

void X11Desktop::chord(const std::vector<unsigned long>& keysyms) {
    for (const unsigned long keysym : keysyms) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), True, CurrentTime);
    }
    for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *keysym), False, CurrentTime);
    }
    XSync(m_display, False);
}

// Plays the window manager's part: it creates a window that carries the process id and names it as
// the active one on the root window. The id is set before the window is announced, so a program
// that follows the announcement finds it there.
void X11Desktop::activateWindowOf(long long pid) {
    const Window root = DefaultRootWindow(m_display);
    const Window window = XCreateSimpleWindow(m_display, root, 0, 900, 50, 50, 0, 0, 0);
    // Xlib expects items of 32-bit properties as C longs, even where a long has 64 bits, so the id
    // is widened before its address is passed.
    const auto pidValue = static_cast<unsigned long>(pid);
    XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pidValue), 1);
    XMapWindow(m_display, window);
    XChangeProperty(m_display, root, XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
    XSync(m_display, False);
}

} // namespace vexa::test
