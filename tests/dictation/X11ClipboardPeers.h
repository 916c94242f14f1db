#pragma once

// Other programs on the X11 clipboard, played by the test on connections of
// their own, each on a thread of its own: an owner that answers when told to
// (or never), and a clipboard manager that takes over what a program that
// ends leaves on the clipboard.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <poll.h>
#include <xcb/xcb.h>

namespace zorva::test {

namespace x11peers {

inline xcb_atom_t intern(xcb_connection_t* c, const QByteArray& name) {
  auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

inline void notify(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property) {
  xcb_selection_notify_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_SELECTION_NOTIFY;
  event.time = request.time;
  event.requestor = request.requestor;
  event.selection = request.selection;
  event.target = request.target;
  event.property = property;
  char bytes[32] = {};
  std::memcpy(bytes, &event, sizeof event);
  xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, bytes);
  xcb_flush(c);
}

// A connection with a window of its own and an event loop on a thread; the
// loop ends with the object.
class Peer {
 public:
  Peer() : c_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c_);
  }
  virtual ~Peer() {
    stop();
    xcb_disconnect(c_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Takes `selection` at the server's current time, before the loop runs.
  bool own(xcb_atom_t selection) {
    xcb_set_selection_owner(c_, window_, selection, XCB_CURRENT_TIME);
    auto* reply = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
    const bool owned = reply && reply->owner == window_;
    std::free(reply);
    return owned;
  }
  void start() {
    thread_ = std::thread([this] {
      while (!stopping_) {
        if (xcb_generic_event_t* e = next(std::chrono::milliseconds(20))) {
          handle(e);
          std::free(e);
        }
        idle();
      }
    });
  }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }

 protected:
  virtual void handle(xcb_generic_event_t* e) = 0;
  virtual void idle() {}

  // The next event, waited for at most `bound`; none then.
  xcb_generic_event_t* next(std::chrono::milliseconds bound) {
    if (xcb_generic_event_t* e = xcb_poll_for_event(c_)) return e;
    pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
    ::poll(&p, 1, int(bound.count()));
    return xcb_poll_for_event(c_);
  }

  xcb_connection_t* c_;
  xcb_window_t window_ = XCB_NONE;

 private:
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace x11peers

// Another program holding the clipboard with `formats` (target name →
// bytes, offered in that order; null bytes: offered, but refused when asked
// for). It answers only once told to: the requests before are held. A format
// larger than 64 KB goes over in pieces (INCR), as big pictures do.
class ForeignClipboardOwner : public x11peers::Peer {
 public:
  ForeignClipboardOwner(QList<QPair<QByteArray, QByteArray>> formats, bool answering)
      : formats_(std::move(formats)), answering_(answering) {
    clipboard_ = x11peers::intern(c_, "CLIPBOARD");
    targets_ = x11peers::intern(c_, "TARGETS");
    incr_ = x11peers::intern(c_, "INCR");
    for (const auto& [name, data] : formats_) atoms_.append(x11peers::intern(c_, name));
    owns_ = own(clipboard_);
    start();
  }
  ~ForeignClipboardOwner() override { stop(); }

  bool owns() const { return owns_; }
  int requests() const { return requests_; }
  void answer() { answering_ = true; }

 protected:
  void handle(xcb_generic_event_t* e) override {
    const int type = e->response_type & 0x7F;
    if (type == XCB_SELECTION_REQUEST) {
      ++requests_;
      held_.append(*reinterpret_cast<xcb_selection_request_event_t*>(e));
    } else if (type == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
      if (p->state == XCB_PROPERTY_DELETE) continuePieces(p->window, p->atom);
    }
  }
  void idle() override {
    if (!answering_ || held_.isEmpty()) return;
    for (const auto& request : std::as_const(held_)) serve(request);
    held_.clear();
  }

 private:
  void serve(const xcb_selection_request_event_t& request) {
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    if (request.target == targets_) {
      QList<xcb_atom_t> offered{targets_};
      offered += atoms_;
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                          quint32(offered.size()), offered.constData());
      x11peers::notify(c_, request, property);
      return;
    }
    const qsizetype index = atoms_.indexOf(request.target);
    if (index < 0 || formats_.at(index).second.isNull()) {
      x11peers::notify(c_, request, XCB_NONE);
      return;
    }
    const QByteArray& data = formats_.at(index).second;
    if (data.size() > piece) {
      const quint32 values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
      xcb_change_window_attributes(c_, request.requestor, XCB_CW_EVENT_MASK, values);
      const quint32 size = quint32(data.size());
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &size);
      transfers_.insert({request.requestor, property}, Transfer{request.target, data, 0});
    } else {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                          quint32(data.size()), data.constData());
    }
    x11peers::notify(c_, request, property);
  }

  // The requestor took a piece (or the INCR start): the next, or the end.
  void continuePieces(xcb_window_t window, xcb_atom_t property) {
    const auto it = transfers_.find({window, property});
    if (it == transfers_.end()) return;
    const qsizetype left = it->data.size() - it->sent;
    const qsizetype size = std::min<qsizetype>(left, piece);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, property, it->target, 8, quint32(size),
                        it->data.constData() + it->sent);
    xcb_flush(c_);
    it->sent += size;
    if (size == 0) transfers_.erase(it);
  }

  static constexpr qsizetype piece = 64 * 1024;
  struct Transfer {
    xcb_atom_t target;
    QByteArray data;
    qsizetype sent = 0;
  };
  QList<QPair<QByteArray, QByteArray>> formats_;
  QList<xcb_atom_t> atoms_;
  xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, incr_ = XCB_NONE;
  bool owns_ = false;
  std::atomic<bool> answering_;
  std::atomic<int> requests_ = 0;
  QList<xcb_selection_request_event_t> held_;
  QHash<QPair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
};

// The desktop's clipboard manager: asked to SAVE_TARGETS by a program that
// ends, it copies every format that program offers on the clipboard, as
// the freedesktop.org clipboard manager protocol has it.
class FakeClipboardManager : public x11peers::Peer {
 public:
  FakeClipboardManager() {
    clipboard_ = x11peers::intern(c_, "CLIPBOARD");
    targets_ = x11peers::intern(c_, "TARGETS");
    saveTargets_ = x11peers::intern(c_, "SAVE_TARGETS");
    copy_ = x11peers::intern(c_, "ZORVA_TEST_MANAGER_COPY");
    owns_ = own(x11peers::intern(c_, "CLIPBOARD_MANAGER"));
    start();
  }
  ~FakeClipboardManager() override { stop(); }

  bool owns() const { return owns_; }
  // What it saved, by target name; empty until a program handed its clipboard over.
  QHash<QByteArray, QByteArray> saved() const {
    QMutexLocker lock(&mutex_);
    return saved_;
  }

 protected:
  void handle(xcb_generic_event_t* e) override {
    if ((e->response_type & 0x7F) != XCB_SELECTION_REQUEST) return;
    const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(e);
    if (request.target != saveTargets_) {
      x11peers::notify(c_, request, XCB_NONE);
      return;
    }
    QHash<QByteArray, QByteArray> copied;
    const QByteArray list = convert(targets_);
    for (qsizetype at = 0; at + 4 <= list.size(); at += 4) {
      xcb_atom_t target;
      std::memcpy(&target, list.constData() + at, 4);
      auto* name = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, target), nullptr);
      const QByteArray named = name ? QByteArray(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name))
                                    : QByteArray();
      std::free(name);
      if (named == "TARGETS" || named == "MULTIPLE" || named == "TIMESTAMP" || named == "SAVE_TARGETS") continue;
      copied.insert(named, convert(target));
    }
    {
      QMutexLocker lock(&mutex_);
      saved_ = copied;
    }
    x11peers::notify(c_, request, request.property);
  }

 private:
  // The clipboard's data for `target`, its owner answering within seconds.
  QByteArray convert(xcb_atom_t target) {
    xcb_delete_property(c_, window_, copy_);
    xcb_convert_selection(c_, window_, clipboard_, target, copy_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    for (int waits = 0; waits < 100; ++waits) {
      xcb_generic_event_t* e = next(std::chrono::milliseconds(100));
      if (!e) continue;
      const bool answered = (e->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
                            reinterpret_cast<xcb_selection_notify_event_t*>(e)->target == target;
      const bool refused = answered && reinterpret_cast<xcb_selection_notify_event_t*>(e)->property == XCB_NONE;
      std::free(e);
      if (refused) return {};
      if (!answered) continue;
      auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 1, window_, copy_, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                                 1 << 24),
                                           nullptr);
      QByteArray data;
      if (reply)
        data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
      std::free(reply);
      return data;
    }
    return {};
  }

  xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, saveTargets_ = XCB_NONE, copy_ = XCB_NONE;
  bool owns_ = false;
  mutable QMutex mutex_;
  QHash<QByteArray, QByteArray> saved_;
};

}  // namespace zorva::test
