// Lookout's eyes and hands inside KWin: tells Lookout which window the user activated and carries out
// the window keys on the active window. Lookout writes its own bus name in place of the marker below
// before it loads this script, so only the Lookout that loaded it hears of the user's windows.
// Plasma 6 names the window "activeWindow" and its signal "windowActivated"; Plasma 5 "activeClient"
// and "clientActivated". Every value goes out as a string or a boolean, which both read the same way.

var LOOKOUT = "@LOOKOUT_BUS_NAME@";
var PATH = "/example/vexa_keyboard/KWinWindows";
var INTERFACE = "example.vexa_keyboard.KWinWindows1";

function activeWindow() {
    return workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
}

// Focus leaving every window (the desktop clicked, the last window closed) comes as no window at all:
// Lookout keeps the last real one.
function report(window) {
    if (!window) {
        return;
    }
    callDBus(LOOKOUT, PATH, INTERFACE, "WindowActivated", String(window.pid), String(window.resourceClass || ""),
             String(window.caption || ""), window.maximizable === true, window.minimizable === true,
             window.desktopWindow === true);
}

function carryOut(command) {
    var window = activeWindow();
    if (window) {
        if (command === "maximize" && window.maximizable) {
            window.setMaximize(true, true);
        } else if (command === "minimize" && window.minimizable) {
            window.minimized = true;
        }
    }
    waitForCommand();
}

// Lookout answers when a window key is pressed, or with nothing well before the bus gives up waiting, so
// that there is always one request open.
function waitForCommand() {
    callDBus(LOOKOUT, PATH, INTERFACE, "NextCommand", carryOut);
}

(workspace.windowActivated !== undefined ? workspace.windowActivated : workspace.clientActivated).connect(report);
report(activeWindow());
waitForCommand();
