#include "platform/desktop/x11_desktop.h"

#include "platform/desktop/x11_client_process.h"
#include "platform/desktop/x11_error_trap.h"
#include "platform/desktop/x11_properties.h"
#include "platform/keys/key_table.h"

#include <QCoreApplication>
#include <QSocketNotifier>

// Xlib's macros (None, Bool, KeyPress, ...) clash with Qt's names: it comes after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

namespace vexa::platform {

namespace {

// Three outcomes: `failed`, a value, or neither when the window is there but the property is not.
struct PropertyValue {
    bool failed = false; // the window is gone
    std::optional<unsigned long> value;
};

// The first item of a 32-bit property of type `type`.
PropertyValue readProperty(Display* display, Window window, const char* name, Atom type) {
    // True means "only if it exists": an atom the server does not know cannot name a property of
    // any window, so there is nothing to read.
    const Atom property = XInternAtom(display, name, True);
    if (property == None) {
        return {};
    }
    const PropertyItems read = readItems(display, window, property, type, 1);
    PropertyValue result;
    result.failed = read.failed;
    if (read.items.size() == 1) {
        result.value = read.items.front();
    }
    return result;
}

// Beyond any real title; a longer one is cut, as the title is only shown.
constexpr long MAX_TITLE_BYTES = 4096;

// The window's title as EWMH window managers read it (_NET_WM_NAME, UTF-8); empty without one.
std::string readTitle(Display* display, Window window) {
    const Atom name = XInternAtom(display, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    if (name == None || utf8 == None) {
        return {};
    }
    return readText(display, window, name, utf8, MAX_TITLE_BYTES);
}

bool isAltKey(KeySym keysym) {
    return keysym == XK_Alt_L || keysym == XK_Alt_R || keysym == XK_Meta_L || keysym == XK_Meta_R;
}

bool isSuperKey(KeySym keysym) {
    return keysym == XK_Super_L || keysym == XK_Super_R;
}

} // namespace

X11Desktop::X11Desktop(std::string displayName) : m_displayName(std::move(displayName)) {}

X11Desktop::~X11Desktop() {
    closeDisplay();
}

bool X11Desktop::displayNamed() const {
    const char* environment = std::getenv("DISPLAY");
    return !m_displayName.empty() || (environment != nullptr && *environment != '\0');
}

Display* X11Desktop::display() {
    // A lost connection is dropped first, so the same call can already open a new one.
    closeIfLost();
    if (m_display != nullptr) {
        return m_display;
    }
    if (!displayNamed()) {
        return nullptr;
    }
    m_display = XOpenDisplay(m_displayName.empty() ? nullptr : m_displayName.c_str());
    if (m_display == nullptr) {
        return nullptr;
    }
    // Set up before readModifierMasks talks to the server, so that a loss from there on goes to
    // connectionLost.
    surviveConnectionLoss(m_display, &X11Desktop::connectionLost, this);
    readModifierMasks();
    // A socket notifier needs Qt's event dispatcher; without an application none is made and
    // deliverQueuedEventsLater does nothing.
    if (QCoreApplication::instance() != nullptr) {
        m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { processPendingEvents(); });
    }
    return m_display;
}

void X11Desktop::readModifierMasks() {
    // Alt on Mod1 and Super on Mod4 are the usual places and stay when the map is unavailable or
    // names no such key. 0 means that no modifier carries that lock key.
    m_masks = ModifierMasks{Mod1Mask, Mod4Mask, 0, 0};
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if (map == nullptr) {
        return;
    }
    bool altFound = false;
    bool superFound = false;
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
        // Map rows are numbered like the mask bits: Mod1MapIndex is 3, and 1 << 3 is Mod1Mask.
        // Each row has max_keypermod slots, with keycode 0 in the unused ones.
        const unsigned mask = 1u << modifier;
        for (int slot = 0; slot < map->max_keypermod; ++slot) {
            const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + slot];
            const KeySym keysym = keycode == 0 ? NoSymbol : XkbKeycodeToKeysym(m_display, keycode, 0, 0);
            if (keysym == XK_Num_Lock) {
                m_masks.numLock = mask;
            } else if (keysym == XK_Scroll_Lock) {
                m_masks.scrollLock = mask;
            } else if (isAltKey(keysym) && !altFound) {
                m_masks.alt = mask;
                altFound = true;
            } else if (isSuperKey(keysym) && !superFound) {
                m_masks.super = mask;
                superFound = true;
            }
        }
    }
    XFreeModifiermap(map);
}

void X11Desktop::closeDisplay() {
    // The notifier watches the connection's socket, so it goes before the socket is closed.
    m_notifier.reset();
    if (m_display != nullptr) {
        forgetConnection(m_display);
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
    m_lost = false;
    // Grabs end with their connection. Both lists are emptied, so hot keys must be registered
    // again on the next one.
    m_grabs.clear();
    m_hotKeys = HotKeyTable();
}

bool X11Desktop::closeIfLost() {
    if (!m_lost) {
        return false;
    }
    closeDisplay();
    return true;
}

void X11Desktop::connectionLost(Display* /*display*/, void* desktop) {
    // Called from inside Xlib: the connection is closed at the next call from outside, never here, and the
    // notifier, which may be the one delivering right now, is only switched off.
    auto* self = static_cast<X11Desktop*>(desktop);
    self->m_lost = true;
    if (self->m_notifier) {
        self->m_notifier->setEnabled(false);
    }
}

std::optional<ForegroundWindow> X11Desktop::foregroundWindow() {
    Display* display = this->display();
    if (display == nullptr) {
        return std::nullopt;
    }
    std::optional<ForegroundWindow> foreground;
    const PropertyValue active = readProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active.value && *active.value != None) {
        const PropertyValue processId = readProperty(display, *active.value, "_NET_WM_PID", XA_CARDINAL);
        if (!processId.failed) {
            const std::optional<ProcessId> process = processId.value ? static_cast<ProcessId>(*processId.value)
                                                                     : clientProcessOfWindow(display, *active.value);
            foreground = ForegroundWindow{*active.value, process.value_or(0), {}, readTitle(display, *active.value)};
        }
    }
    if (closeIfLost()) {
        return std::nullopt;
    }
    deliverQueuedEventsLater();
    return foreground;
}

unsigned X11Desktop::xModifiers(unsigned modifiers) const {
    unsigned mask = 0;
    mask |= (modifiers & MOD_SHIFT) != 0 ? ShiftMask : 0;
    mask |= (modifiers & MOD_CONTROL) != 0 ? ControlMask : 0;
    mask |= (modifiers & MOD_ALT) != 0 ? m_masks.alt : 0;
    mask |= (modifiers & MOD_WIN) != 0 ? m_masks.super : 0;
    return mask;
}

// A passive grab fires only for its exact modifiers, so each hot key is grabbed once for every
// state of the lock keys. With LockMask 2, numLock 16 and scrollLock 0 the list grows from {0} to
// {0, 2} to {0, 2, 16, 18}.
std::vector<unsigned> X11Desktop::lockCombinations() const {
    std::vector<unsigned> combinations{0};
    for (const unsigned lock : {static_cast<unsigned>(LockMask), m_masks.numLock, m_masks.scrollLock}) {
        if (lock == 0 || std::find(combinations.begin(), combinations.end(), lock) != combinations.end()) {
            continue;
        }
        // The count is taken before the loop because the loop appends to the list it walks.
        const std::size_t count = combinations.size();
        for (std::size_t index = 0; index < count; ++index) {
            combinations.push_back(combinations[index] | lock);
        }
    }
    return combinations;
}

bool X11Desktop::grabAllLockStates(int keycode, unsigned modifiers) {
    X11ErrorTrap trap(m_display);
    for (const unsigned locks : lockCombinations()) {
        XGrabKey(m_display, keycode, modifiers | locks, DefaultRootWindow(m_display), False, GrabModeAsync,
                 GrabModeAsync);
    }
    // XGrabKey has no useful return value; a refusal comes back as an X error, so one trap judges
    // the whole set.
    return !trap.failed();
}

void X11Desktop::ungrabAllLockStates(int keycode, unsigned modifiers) {
    // The trap waits for the server at its end: a combination given back is free for the next registration.
    X11ErrorTrap trap(m_display);
    for (const unsigned locks : lockCombinations()) {
        XUngrabKey(m_display, keycode, modifiers | locks, DefaultRootWindow(m_display));
    }
}

bool X11Desktop::registerHotKey(const HotKeyEvent& registration) {
    if (!m_hotKeys.accepts(registration)) {
        return false;
    }
    const auto keysym = keysymOfVirtualKey(static_cast<std::uint8_t>(registration.virtualKey));
    Display* display = keysym.value_or(0) != 0 ? this->display() : nullptr;
    if (display == nullptr) {
        return false;
    }
    const int keycode = XKeysymToKeycode(display, *keysym);
    const unsigned modifiers = xModifiers(registration.modifiers);
    // Two virtual keys can name one physical key (a keypad digit and its cursor function).
    const bool keyTaken = std::any_of(m_grabs.begin(), m_grabs.end(), [&](const Grab& grab) {
        return grab.keycode == keycode && grab.modifiers == modifiers;
    });
    // Keycode 0 means the keyboard has no key for the keysym. XGrabKey would take it as AnyKey and
    // grab the whole keyboard.
    if (keycode == 0 || keyTaken) {
        return false;
    }
    const bool grabbed = grabAllLockStates(keycode, modifiers);
    if (!grabbed) {
        // Another client owns at least one of the lock states: give back the ones that were taken.
        ungrabAllLockStates(keycode, modifiers);
    }
    // Checked before the lists are filled, because closing the connection empties them.
    if (closeIfLost() || !grabbed) {
        return false;
    }
    m_grabs.push_back({registration, keycode, modifiers});
    m_hotKeys.add(registration);
    deliverQueuedEventsLater();
    return true;
}

bool X11Desktop::unregisterHotKey(HotKeyReceiver receiver, int id) {
    if (closeIfLost() || !m_hotKeys.remove(receiver, id)) {
        return false;
    }
    const auto grab = std::find_if(m_grabs.begin(), m_grabs.end(), [&](const Grab& held) {
        return held.registration.receiver == receiver && held.registration.id == id;
    });
    // `grab` is valid without a check because each entry of m_hotKeys has its partner in m_grabs.
    // The masks are read only when a connection opens, so these are the same lock states that were
    // grabbed.
    ungrabAllLockStates(grab->keycode, grab->modifiers);
    m_grabs.erase(grab);
    closeIfLost();
    return true;
}

void X11Desktop::setHotKeyHandler(HotKeyHandler handler) {
    m_handler = std::move(handler);
}

// Not a mere query: it opens the connection if there is none yet.
std::optional<std::string> X11Desktop::unavailableReason() {
    if (display() != nullptr) {
        return std::nullopt;
    }
    if (!m_displayName.empty()) {
        return "cannot open the X display \"" + m_displayName + "\"";
    }
    const char* environment = std::getenv("DISPLAY");
    if (environment == nullptr || *environment == '\0') {
        return std::string("no X display (DISPLAY is not set)");
    }
    return "cannot open the X display \"" + std::string(environment) + "\"";
}

void X11Desktop::processPendingEvents() {
    // Runs until the queue is empty, since events already read no longer wake the notifier. The
    // state is tested on each turn because the connection can be lost meanwhile, or closed by a
    // call the handler makes.
    while (m_display != nullptr && !m_lost && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == KeyPress) {
            handleKeyPress(static_cast<int>(event.xkey.keycode), event.xkey.state);
        }
    }
}

void X11Desktop::deliverQueuedEventsLater() {
    // A reply read from the socket can bring key presses with it; they sit in Xlib's queue, where the socket
    // notifier does not see them.
    if (m_notifier && XEventsQueued(m_display, QueuedAlready) > 0) {
        // Posted rather than called, so the handler never runs inside the caller's own request.
        // With the notifier as context, the call is dropped if the connection is closed first.
        QMetaObject::invokeMethod(
            m_notifier.get(), [this] { processPendingEvents(); }, Qt::QueuedConnection);
    }
}

void X11Desktop::handleKeyPress(int keycode, unsigned state) {
    // Lock and mouse-button bits are removed to get back to the registered modifiers: Control with
    // Caps Lock and Num Lock on Mod2 arrives as 4 + 2 + 16 = 22 and is looked up as 4.
    const unsigned modifiers = state & (ShiftMask | ControlMask | m_masks.alt | m_masks.super);
    const auto grab = std::find_if(m_grabs.begin(), m_grabs.end(), [&](const Grab& held) {
        return held.keycode == keycode && held.modifiers == modifiers;
    });
    if (grab != m_grabs.end() && m_handler) {
        // Copied because the handler may unregister this very hot key, which erases the entry
        // `grab` points to.
        const HotKeyEvent event = grab->registration;
        m_handler(event);
    }
}

} // namespace vexa::platform
