// Kafran's GNOME Shell extension. Under Wayland only the compositor may place windows, so
// kafran-host asks the shell, over the session bus, where each browser window's frame
// stands and to put it elsewhere. It only answers those two calls; it keeps no state.
"use strict";

const { Gio, Meta } = imports.gi;

const INTERFACE = `
<node>
  <interface name="pl.kafran.Compositor">
    <method name="List">
      <arg type="s" direction="out" name="windows"/>
    </method>
    <method name="MoveResizeFrame">
      <arg type="t" direction="in" name="id"/>
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
      <arg type="i" direction="in" name="width"/>
      <arg type="i" direction="in" name="height"/>
      <arg type="b" direction="out" name="found"/>
    </method>
  </interface>
</node>`;

const OBJECT_PATH = "/pl/kafran/Compositor";

function normalWindows() {
  return global
    .get_window_actors()
    .map((actor) => actor.get_meta_window())
    .filter((window) => window && window.get_window_type() === Meta.WindowType.NORMAL);
}

class Compositor {
  // Every normal window as JSON: the id the shell gives it, the process that drew it,
  // its title and its visible frame (without the client's shadow).
  List() {
    return JSON.stringify(
      normalWindows().map((window) => {
        const frame = window.get_frame_rect();
        return {
          id: String(window.get_id()),
          pid: window.get_pid(),
          title: window.get_title() ?? "",
          x: frame.x,
          y: frame.y,
          width: frame.width,
          height: frame.height,
          maximized: window.get_maximized() !== 0 || window.is_fullscreen(),
          sequence: window.get_stable_sequence(),
        };
      }),
    );
  }

  // Puts the window's visible frame at the rectangle, as the user could by dragging:
  // a maximised or full-screen window is made normal first. False when there is no such
  // window (it has closed).
  MoveResizeFrame(id, x, y, width, height) {
    const window = normalWindows().find((each) => String(each.get_id()) === String(id));
    if (!window) {
      return false;
    }
    if (window.is_fullscreen()) {
      window.unmake_fullscreen();
    }
    if (window.get_maximized() !== 0) {
      window.unmaximize(Meta.MaximizeFlags.BOTH);
    }
    window.move_resize_frame(true, x, y, width, height);
    return true;
  }
}

class Extension {
  enable() {
    this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, new Compositor());
    this._exported.export(Gio.DBus.session, OBJECT_PATH);
  }

  disable() {
    this._exported.unexport();
    this._exported = null;
  }
}

function init() {
  return new Extension();
}
