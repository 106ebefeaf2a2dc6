// Tells Lookout, over the shell's own connection to the session bus, which window has the focus, and
// maximises or minimises it on request. Lookout trusts only the owner of org.gnome.Shell, which is this
// process, so nothing else on the bus can pretend to be the desktop.
const FOCUS_PATH = '/example/vexa_keyboard/Focus';
const FOCUS_INTERFACE = `<node>
  <interface name="example.vexa_keyboard.Focus1">
    <method name="GetFocused">
      <arg type="t" name="window" direction="out"/>
      <arg type="u" name="processId" direction="out"/>
      <arg type="s" name="appId" direction="out"/>
      <arg type="s" name="title" direction="out"/>
      <arg type="b" name="canMaximize" direction="out"/>
      <arg type="b" name="canMinimize" direction="out"/>
    </method>
    <method name="Maximize">
      <arg type="t" name="window" direction="in"/>
    </method>
    <method name="Minimize">
      <arg type="t" name="window" direction="in"/>
    </method>
    <signal name="FocusChanged">
      <arg type="t" name="window"/>
      <arg type="u" name="processId"/>
      <arg type="s" name="appId"/>
      <arg type="s" name="title"/>
      <arg type="b" name="canMaximize"/>
      <arg type="b" name="canMinimize"/>
    </signal>
  </interface>
</node>`;
// A title is only shown in logs; a window may set one of any length, and the bus need not carry it all.
const TITLE_LIMIT = 512;

class FocusReporter {
    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(FOCUS_INTERFACE, this);
        this._exported.export(Gio.DBus.session, FOCUS_PATH);
        this._focusSignal = global.display.connect('notify::focus-window', () => this._followFocus());
        this._followFocus();
    }

    disable() {
        global.display.disconnect(this._focusSignal);
        this._forgetWindow();
        this._exported.unexport();
        this._exported = null;
    }

    GetFocused() {
        return this._describe(global.display.focus_window);
    }

    Maximize(id) {
        const window = this._focusedWithId(id);
        if (window && window.can_maximize())
            window.maximize(Meta.MaximizeFlags.BOTH);
    }

    Minimize(id) {
        const window = this._focusedWithId(id);
        if (window && window.can_minimize())
            window.minimize();
    }

    // Only the window that has the focus takes a command, so that a command sent just before the focus
    // moved does not reach a window the user has left.
    _focusedWithId(id) {
        const window = global.display.focus_window;
        return window && window.get_id() === id ? window : null;
    }

    _followFocus() {
        this._forgetWindow();
        this._window = global.display.focus_window;
        if (this._window)
            this._titleSignal = this._window.connect('notify::title', () => this._report());
        this._report();
    }

    _forgetWindow() {
        if (this._window && this._titleSignal)
            this._window.disconnect(this._titleSignal);
        this._window = null;
        this._titleSignal = 0;
    }

    _report() {
        const description = new GLib.Variant('(tussbb)', this._describe(this._window));
        this._exported.emit_signal('FocusChanged', description);
    }

    _describe(window) {
        if (!window)
            return [0, 0, '', '', false, false];
        const pid = window.get_pid();
        return [
            window.get_id(),
            pid > 0 ? pid : 0,
            window.get_gtk_application_id() || window.get_wm_class() || '',
            (window.get_title() || '').substring(0, TITLE_LIMIT),
            window.can_maximize(),
            window.can_minimize(),
        ];
    }
}
