#pragma once

// What a test sees and does at an X display: the stacking of the top-level windows, their titles, the
// keyboard focus, clicks and keys as a person makes them, and a window of a given process made the active
// one the way a window manager announces it. Every request goes through one connection and is waited for,
// so one click never overtakes the move before the next.

#include <QRect>

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace vexa::test {

struct ShownWindow {
    unsigned long id = 0;
    QRect rect;
    std::string title;
};

// The top-level windows of `display` from the bottom of the stack to its top: the shown ones, with
// `hiddenToo` also those that exist unmapped.
std::vector<ShownWindow> topLevelWindows(_XDisplay* display, bool hiddenToo = false);

class X11Desktop {
public:
    explicit X11Desktop(const std::string& displayName);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool connected() const { return m_display != nullptr; }

    std::vector<ShownWindow> stack(bool hiddenToo = false) { return topLevelWindows(m_display, hiddenToo); }
    // The top-most shown window whose rectangle holds `point`.
    std::optional<ShownWindow> topmostAt(QPoint point);
    // Waits (up to a minute) until a shown window has its top-left corner at `corner`, or until no shown
    // window has the rectangle `window`.
    std::optional<QRect> waitForWindowAt(QPoint corner);
    bool waitUntilGone(const QRect& window);
    // Waits (up to a minute) until a shown window has this title, or until no window has it, shown or not.
    std::optional<ShownWindow> waitForTitle(const std::string& title);
    bool waitUntilNoneTitled(const std::string& title);
    // Waits (up to a minute) until the keyboard focus is on `window`.
    bool waitForFocus(unsigned long window);

    // Left clicks at `point`, once or twice in quick succession.
    void click(QPoint point);
    void doubleClick(QPoint point);

    // Presses and releases the keys of `text` (lower-case letters and digits), then Return when asked.
    void type(const std::string& text);
    void pressReturn();
    // Presses the keys of `keysyms` in their order and releases them in the reverse, as a person types a
    // combination such as Shift+Esc.
    void chord(const std::vector<unsigned long>& keysyms);

    // A new window of process `pid`, made the active window.
    void activateWindowOf(long long pid);

private:
    void tap(unsigned long keysym);
    void moveTo(QPoint point);
    void pressButton();

    _XDisplay* m_display = nullptr;
};

} // namespace vexa::test
