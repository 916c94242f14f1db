#include "platform/X11Keyboard.h"

#include "platform/Log.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <iterator>

// Xlib's macros (None, Bool, Status, KeyPress …) clash with Qt's names, so
// its headers come last and stay in this file.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace zorva {

struct X11Keyboard::Connection {
  Display* display = nullptr;
  int xiOpcode = 0;
  int xtestKeyboard = -1;  // the slave device XTest presses come from
  int ownEventsPending = 0;
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
};

X11Keyboard::X11Keyboard(QObject* parent) : ModifierWatcher(parent) {}

X11Keyboard::~X11Keyboard() { stop(); }

X11Keyboard& X11Keyboard::shared() {
  static auto* keyboard = new X11Keyboard;
  return *keyboard;
}

QString X11Keyboard::unavailableReason() {
  if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return QStringLiteral(
        "Диктовка недоступна в сеансе Wayland: он не даёт приложениям следить за клавишами и вставлять текст в "
        "другие окна. Войдите в сеанс X11.");
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    return QStringLiteral("Диктовка работает только в графическом сеансе X11.");
  static const bool extensions = [] {
    X11Keyboard probe;
    return probe.open();
  }();
  if (!extensions)
    return QStringLiteral("Сервер X11 не поддерживает расширения XInput 2 и XTest, без которых диктовка не работает.");
  return {};
}

bool X11Keyboard::open() {
  if (x_) return true;
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
  auto c = std::make_unique<Connection>();
  c->display = XOpenDisplay(nullptr);
  if (!c->display) return false;
  int event = 0, error = 0;
  if (!XQueryExtension(c->display, "XInputExtension", &c->xiOpcode, &event, &error)) return false;
  int major = 2, minor = 2;
  if (XIQueryVersion(c->display, &major, &minor) != Success || major < 2) return false;
  int xtestEvent = 0, xtestError = 0, xtestMajor = 0, xtestMinor = 0;
  if (!XTestQueryExtension(c->display, &xtestEvent, &xtestError, &xtestMajor, &xtestMinor)) return false;

  int count = 0;
  if (XIDeviceInfo* devices = XIQueryDevice(c->display, XIAllDevices, &count)) {
    for (int i = 0; i < count; ++i) {
      if (devices[i].use == XISlaveKeyboard && QByteArray(devices[i].name).contains("XTEST"))
        c->xtestKeyboard = devices[i].deviceid;
    }
    XIFreeDeviceInfo(devices);
  }

  const struct {
    KeySym sym;
    quint64 flag;
  } modifiers[] = {{XK_Shift_L, shiftFlag},   {XK_Shift_R, shiftFlag},   {XK_Control_L, controlFlag},
                   {XK_Control_R, controlFlag}, {XK_Alt_L, altFlag},       {XK_Alt_R, altFlag},
                   {XK_Super_L, superFlag},   {XK_Super_R, superFlag}};
  modifierKeys_.clear();
  for (const auto& m : modifiers) {
    const KeyCode code = XKeysymToKeycode(c->display, m.sym);
    if (code != 0) modifierKeys_.insert(code, m.flag);
  }
  x_ = std::move(c);
  return true;
}

bool X11Keyboard::start() {
  if (watching_) return true;
  if (!open()) return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
  XISelectEvents(x_->display, DefaultRootWindow(x_->display), &mask, 1);
  XSync(x_->display, False);

  // Modifiers already down when watching begins count as held.
  held_.clear();
  char keys[32] = {};
  XQueryKeymap(x_->display, keys);
  for (auto it = modifierKeys_.cbegin(); it != modifierKeys_.cend(); ++it) {
    if (keys[it.key() / 8] & (1 << (it.key() % 8))) held_.insert(it.key());
  }

  notifier_ = new QSocketNotifier(ConnectionNumber(x_->display), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(false); });
  // Xlib (over xcb) reads events off the socket while it writes, too; those
  // wait in its queue where the socket notifier cannot see them. A look
  // before the loop sleeps is one non-blocking read.
  if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_, [this] {
      if (x_ && XEventsQueued(x_->display, QueuedAfterReading) > 0) readEvents(false);
    });
  }
  watching_ = true;
  readEvents(false);
  return true;
}

void X11Keyboard::stop() {
  if (!watching_) return;
  watching_ = false;
  delete notifier_;
  notifier_ = nullptr;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
  XISelectEvents(x_->display, DefaultRootWindow(x_->display), &mask, 1);
  XSync(x_->display, True);  // drops what was still queued
  held_.clear();
  x_->ownEventsPending = 0;
}

double X11Keyboard::serverSeconds(unsigned long time) {
  // The server's clock is 32 bits of milliseconds and wraps every 49 days.
  if (time < lastTime_ && lastTime_ - time > 0x80000000UL) ++wraps_;
  lastTime_ = time;
  return double((wraps_ << 32) + time) / 1000.0;
}

void X11Keyboard::readEvents(bool ownInput) {
  if (!x_) return;
  Display* d = x_->display;
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (!watching_ || event.type != GenericEvent || event.xcookie.extension != x_->xiOpcode) continue;
    if (!XGetEventData(d, &event.xcookie)) continue;
    const int type = event.xcookie.evtype;
    if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
      const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
      // Only modifier keys go further; any other key is reduced to "a key".
      const auto modifier = modifierKeys_.constFind(raw->detail);
      bool own = ownInput;
      if (x_->ownEventsPending > 0 && raw->sourceid == x_->xtestKeyboard) {
        --x_->ownEventsPending;
        own = true;
      }
      if (modifier == modifierKeys_.cend()) {
        if (type == XI_RawKeyPress) Q_EMIT otherKeyPressed(own);
      } else {
        if (type == XI_RawKeyPress)
          held_.insert(raw->detail);
        else
          held_.remove(raw->detail);
        quint64 flags = 0;
        for (const int code : std::as_const(held_)) flags |= modifierKeys_.value(code);
        Q_EMIT modifiersChanged(flags, serverSeconds(raw->time), own);
      }
    }
    XFreeEventData(d, &event.xcookie);
  }
}

namespace {

// The key codes of physical keys by their XKB names ("AB04" is the key that
// carries V on a US keyboard, whatever the layout puts on it); 0 for a name
// the keyboard lacks. Asked of the server each time: a layout switch leaves
// Xlib's own key map stale.
QHash<QByteArray, KeyCode> physicalKeys(Display* d, const QList<QByteArray>& names) {
  QHash<QByteArray, KeyCode> codes;
  XkbDescPtr desc = XkbGetMap(d, 0, XkbUseCoreKbd);
  if (!desc) return codes;
  if (XkbGetNames(d, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys) {
    for (int code = desc->min_key_code; code <= desc->max_key_code; ++code) {
      const QByteArray name(desc->names->keys[code].name, qstrnlen(desc->names->keys[code].name, XkbKeyNameLength));
      if (names.contains(name) && !codes.contains(name)) codes.insert(name, KeyCode(code));
    }
  }
  XkbFreeKeyboard(desc, 0, True);
  return codes;
}

// Xlib's default error handler ends the process. While a trap is set, the
// errors of its display are noted instead (a window that went away between
// two questions, a refused key), and others go to the handler before it.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* d) : display_(d) {
    XSync(d, False);  // errors of earlier requests are not this trap's
    previous_ = XSetErrorHandler(&ErrorTrap::note);
    active_ = this;
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
    active_ = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Whether the request with this serial failed; ask after a sync.
  bool failed(unsigned long serial) const { return failed_.contains(serial); }
  bool any() const { return !failed_.isEmpty(); }

 private:
  static int note(Display* d, XErrorEvent* error) {
    if (active_ && d == active_->display_) {
      active_->failed_.insert(error->serial);
      return 0;
    }
    return active_ && active_->previous_ ? active_->previous_(d, error) : 0;
  }

  static inline ErrorTrap* active_ = nullptr;
  Display* display_;
  XErrorHandler previous_ = nullptr;
  QSet<unsigned long> failed_;
};

// Why no application would receive a paste sent now; empty when one would.
// The keyboard's focus must be in an application's window that is on screen
// and takes typed input. Not None, PointerRoot or the root: then the keys go
// to the window under the pointer, if any, which nobody chose as the target.
// Not an unmapped window, and not a window no client owns (a window manager's
// own helper window, which takes the focus when every window is minimised).
// Not a desktop's icon window or a panel, which a window manager gives the
// focus to with every other window minimised, and not a window that takes
// no input. A client window is one the window manager marked with WM_STATE,
// or with no window manager running, a top-level window that is not
// override-redirect.
QString whyNoTarget(Display* d) {
  const QString noWindow = QStringLiteral("no window has the keyboard");
  Window focus = 0;
  int revertTo = 0;
  XGetInputFocus(d, &focus, &revertTo);
  if (focus == None) return noWindow;
  ErrorTrap trap(d);
  const Window root = DefaultRootWindow(d);
  if (focus == PointerRoot || focus == root) {
    Window pointerRoot = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    const bool overWindow =
        XQueryPointer(d, root, &pointerRoot, &child, &rootX, &rootY, &x, &y, &mask) && !trap.any() && child != None;
    return overWindow ? QStringLiteral("no window holds the keyboard's focus, it follows the pointer") : noWindow;
  }
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, focus, &attributes) || trap.any()) return noWindow;
  if (focus == attributes.root || attributes.map_state != IsViewable) return noWindow;
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  auto hasWmState = [&](Window w) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(d, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);
    if (data) XFree(data);
    return status == Success && !trap.any() && type != None;
  };
  // The client window: the focused one or the nearest ancestor with WM_STATE.
  Window client = None;
  for (Window window = focus; client == None;) {
    if (hasWmState(window)) {
      client = window;
      break;
    }
    if (trap.any()) return noWindow;
    Window top = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, window, &top, &parent, &children, &count) || trap.any()) return noWindow;
    if (children) XFree(children);
    if (parent == top || parent == None) {
      XWindowAttributes topAttributes{};
      if (!XGetWindowAttributes(d, window, &topAttributes) || trap.any() || topAttributes.override_redirect)
        return noWindow;
      client = window;
    }
    window = parent;
  }
  if (client == None) return noWindow;

  // The type's first entry this code knows decides, as a window manager reads it.
  const Atom typeProperty = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  const Atom desktop = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
  const Atom normal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  const Atom utility = XInternAtom(d, "_NET_WM_WINDOW_TYPE_UTILITY", False);
  {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(d, client, typeProperty, 0, 32, False, XA_ATOM, &type, &format, &items,
                                          &after, &data);
    Atom kind = None;
    if (status == Success && !trap.any() && type == XA_ATOM && format == 32 && data) {
      const auto* types = reinterpret_cast<const Atom*>(data);  // Xlib hands 32-bit items as longs
      for (unsigned long i = 0; i < items && kind == None; ++i) {
        if (types[i] == desktop || types[i] == dock || types[i] == normal || types[i] == dialog || types[i] == utility)
          kind = types[i];
      }
    }
    if (data) XFree(data);
    if (kind == desktop) return QStringLiteral("the keyboard is on the desktop, not in an application's window");
    if (kind == dock) return QStringLiteral("the keyboard is on a panel, not in an application's window");
  }
  // ICCCM's "no input" model: input false and no WM_TAKE_FOCUS. Such a
  // window asked never to be typed into.
  if (XWMHints* hints = XGetWMHints(d, client)) {
    const bool refusesInput = (hints->flags & InputHint) && !hints->input;
    XFree(hints);
    if (refusesInput) {
      const Atom takeFocus = XInternAtom(d, "WM_TAKE_FOCUS", False);
      Atom* protocols = nullptr;
      int count = 0;
      bool takesFocus = false;
      if (XGetWMProtocols(d, client, &protocols, &count) && protocols) {
        takesFocus = std::find(protocols, protocols + count, takeFocus) != protocols + count;
        XFree(protocols);
      }
      if (!takesFocus) return QStringLiteral("the window with the keyboard takes no input");
    }
  }
  if (trap.any()) return noWindow;
  return {};
}

}  // namespace

bool X11Keyboard::sendPaste() {
  if (!open()) {
    logLine(QStringLiteral("❌ [X11Keyboard] Paste not sent: no X11 display"));
    return false;
  }
  Display* d = x_->display;
  // A keystroke the server takes is not a paste anyone receives: with every
  // window minimised the keys go to no window, to the window manager's own
  // or to the desktop's icons, and the text would be lost with the clipboard
  // put back.
  if (const QString why = whyNoTarget(d); !why.isEmpty()) {
    logLine(u"❌ [X11Keyboard] Paste not sent: %1", why);
    return false;
  }
  // The physical keys, as a person presses Ctrl+V: on a Cyrillic layout the
  // V key carries no "v" at all, and applications match the paste on the key.
  const auto keys = physicalKeys(d, {QByteArrayLiteral("LCTL"), QByteArrayLiteral("AB04")});
  KeyCode control = keys.value(QByteArrayLiteral("LCTL"));
  KeyCode v = keys.value(QByteArrayLiteral("AB04"));
  // A server without key names (no XKB data): the key symbols, as a last resort.
  if (control == 0) control = XKeysymToKeycode(d, XK_Control_L);
  if (v == 0) v = XKeysymToKeycode(d, XK_v);
  if (control == 0 || v == 0) {
    logLine(QStringLiteral("❌ [X11Keyboard] Paste not sent: the keyboard has no Ctrl or V key"));
    return false;
  }
  return sendKeystroke(control, v);
}

bool X11Keyboard::sendKeystroke(int modifierCode, int keyCode) {
  if (!open()) return false;
  Display* d = x_->display;
  // Every release is sent even after a refused press: a Ctrl left down would
  // turn the user's next keys into shortcuts.
  struct Key {
    int code;
    bool press;
    unsigned long serial = 0;
    bool sent = false;
  } keystroke[] = {{modifierCode, true}, {keyCode, true}, {keyCode, false}, {modifierCode, false}};
  {
    ErrorTrap trap(d);
    for (Key& key : keystroke) {
      key.serial = NextRequest(d);
      key.sent = XTestFakeKeyEvent(d, unsigned(key.code), key.press ? True : False, CurrentTime) != 0;
    }
    // A round trip, not a mere flush: a server may leave fake input queued
    // until it next has a request to serve, and a refusal arrives as an error.
    XSync(d, False);
    for (Key& key : keystroke) key.sent = key.sent && !trap.failed(key.serial);
  }
  // What the server took comes back from the XTest device as the app's own
  // raw events; a release of a key whose press was refused comes back as
  // nothing. A count of more would mark the user's next XTest keys (an
  // on-screen keyboard, a remote desktop) as the app's and drop them.
  if (watching_) {
    const bool controlDown = keystroke[0].sent, vDown = keystroke[1].sent;
    x_->ownEventsPending += int(controlDown) + int(vDown) + int(vDown && keystroke[2].sent) +
                            int(controlDown && keystroke[3].sent);
  }
  settle();
  const bool sent = std::all_of(std::begin(keystroke), std::end(keystroke), [](const Key& k) { return k.sent; });
  if (!sent) logLine(QStringLiteral("❌ [X11Keyboard] Paste not sent: the X server refused the keystroke"));
  return sent;
}

void X11Keyboard::settle() {
  // A round trip, not a mere flush: a server may leave fake input queued
  // until it next has a request to serve. The events it sends meanwhile land
  // in Xlib's queue, which the check before the loop sleeps reads.
  XSync(x_->display, False);
  if (watching_) QMetaObject::invokeMethod(this, [this] { readEvents(false); }, Qt::QueuedConnection);
}

bool X11Keyboard::sendKey(unsigned long keysym) {
  if (!open()) return false;
  Display* d = x_->display;
  const KeyCode code = XKeysymToKeycode(d, keysym);
  if (code == 0) return false;
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  settle();
  return true;
}

}  // namespace zorva
