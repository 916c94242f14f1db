/*
 * Fetches what the CLIPBOARD owner offers, over a private xcb connection. readX11Clipboard() asks
 * for the list of targets, makes a plan of the formats worth having and converts them one by one.
 * The conversions share one window and one property, so they cannot overlap. Waits for the owner
 * go through waitFor(), under a limit per answer and one end time for the whole read. Whatever is
 * given up clears `complete`, while the formats already read are kept.
 */
#include "platform/X11Clipboard.h"

#include <QHash>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include <poll.h>
#include <xcb/xcb.h>

namespace zorva {

namespace {

using Clock = std::chrono::steady_clock;

// xcb hands out replies and events from malloc, so they are released with free. A null reply gives
// an empty pointer that tests false.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

// One connection, its requestor window and what a read needs of the server.
class Reader {
 public:
  // The time for the whole read starts here, so the setup in open() uses part of it.
  Reader(xcb_connection_t* c, const ClipboardReadLimits& limits)
      : c_(c), limits_(limits), end_(Clock::now() + limits.whole) {}

  bool open() {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen) return false;
    window_ = xcb_generate_id(c_);
    // Without this mask the server would not report new property values, and an incremental
    // transfer would stall after its announcement.
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    // The requests all go out before the first reply is awaited, which saves a round trip per
    // name. The order must match the indices used below.
    for (const char* name : {"CLIPBOARD", "TARGETS", "INCR", "UTF8_STRING", "ZORVA_CLIPBOARD_COPY"}) {
      cookies_.append(xcb_intern_atom(c_, 0, quint16(qstrlen(name)), name));
    }
    QList<xcb_atom_t> atoms;
    for (const auto cookie : std::as_const(cookies_)) {
      auto reply = owned(xcb_intern_atom_reply(c_, cookie, nullptr));
      if (!reply) return false;
      atoms.append(reply->atom);
    }
    clipboard_ = atoms[0];
    targets_ = atoms[1];
    incr_ = atoms[2];
    utf8_ = atoms[3];
    property_ = atoms[4];
    return true;
  }

  // None: nobody holds the clipboard.
  bool hasOwner() {
    auto reply = owned(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    return reply && reply->owner != XCB_NONE;
  }

  enum class Outcome { read, refused, timedOut, tooLarge };

  // The owner's data for `target`.
  Outcome convert(xcb_atom_t target, QByteArray* data, xcb_atom_t* type) {
    // Removes what an earlier conversion may have left, such as a value too large to be taken.
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    // xcb buffers requests and waitFor() does not flush. Without this the owner might never be
    // asked and the wait would run out.
    xcb_flush(c_);
    auto notify = waitFor([this, target](const xcb_generic_event_t* e) {
      // The top bit marks an event sent by another client, as the owner's answer is: 31 arrives as
      // 159, and the mask gives 31 again.
      if ((e->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
      const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
      return n->requestor == window_ && n->selection == clipboard_ && n->target == target;
    });
    if (!notify) return Outcome::timedOut;
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE)
      return Outcome::refused;
    std::optional<Outcome> first = takeProperty(data, type);
    if (first) return *first;
    // For any other type the property held the whole value, and it is already in `data`.
    if (*type != incr_) return Outcome::read;
    // An incremental transfer: the property was deleted to ask for the
    // first piece; an empty piece ends it.
    data->clear();
    for (;;) {
      auto more = waitFor([this](const xcb_generic_event_t* e) {
        if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        // Taking a piece deletes the property, which raises an event too; only a new value means
        // that another piece is there.
        return p->window == window_ && p->atom == property_ && p->state == XCB_PROPERTY_NEW_VALUE;
      });
      if (!more) return Outcome::timedOut;
      QByteArray piece;
      xcb_atom_t pieceType = XCB_NONE;
      if (const auto failed = takeProperty(&piece, &pieceType)) return *failed;
      if (piece.isEmpty()) return Outcome::read;
      // Checked before appending, so `data` stays within the bound: with 64 MiB allowed and 60
      // held, a piece of 5 ends the transfer.
      if (data->size() + piece.size() > limits_.maxFormatBytes) {
        drainIncremental();
        return Outcome::tooLarge;
      }
      data->append(piece);
      *type = pieceType;
    }
  }

  QString atomName(xcb_atom_t atom) {
    if (const auto it = names_.constFind(atom); it != names_.cend()) return *it;
    auto reply = owned(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atom), nullptr));
    const QString name = reply ? QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                                    xcb_get_atom_name_name_length(reply.get()))
                               : QString();
    // A failed lookup is stored as an empty name, so it is not asked again.
    names_.insert(atom, name);
    return name;
  }

  xcb_atom_t targets() const { return targets_; }
  xcb_atom_t utf8() const { return utf8_; }

 private:
  // Reads and deletes the property; nothing on success.
  std::optional<Outcome> takeProperty(QByteArray* data, xcb_atom_t* type) {
    // The length is counted in units of four bytes, and the extra one covers a remainder: a bound
    // of 10 gives 3 units, or 12 bytes.
    const quint32 words = quint32(std::min<qsizetype>(limits_.maxFormatBytes / 4 + 1, 0x7FFFFFFF));
    // The 1 deletes the property along with the read, which is also the owner's cue for the next
    // piece. The server deletes it only when nothing is left unread.
    auto reply = owned(xcb_get_property_reply(
        c_, xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr));
    if (!reply) return Outcome::refused;
    if (reply->bytes_after > 0) return Outcome::tooLarge;
    *type = reply->type;
    *data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       xcb_get_property_value_length(reply.get()));
    return std::nullopt;
  }

  // An incremental transfer given up: the owner is told it is over by the
  // deletion of each piece until the end or the bound.
  void drainIncremental() {
    for (;;) {
      auto more = waitFor([this](const xcb_generic_event_t* e) {
        if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        return p->window == window_ && p->atom == property_ && p->state == XCB_PROPERTY_NEW_VALUE;
      });
      if (!more) return;
      QByteArray piece;
      xcb_atom_t type = XCB_NONE;
      if (takeProperty(&piece, &type) || piece.isEmpty()) return;
    }
  }

  // The first event that `matches`, waited for at most one answer's time and
  // never past the whole read's end; other events are dropped.
  template <class Match>
  Reply<xcb_generic_event_t> waitFor(Match matches) {
    // Worked out anew for each wait, so a long transfer may go on while its pieces keep coming,
    // but not past end_.
    const auto deadline = std::min(Clock::now() + limits_.answer, end_);
    const int fd = xcb_get_file_descriptor(c_);
    for (;;) {
      // Drained before poll(), which sees only the socket: an event xcb read while fetching a
      // reply would not wake it.
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if (matches(e)) return owned(e);
        std::free(e);
      }
      // A broken connection brings no more events, so the wait ends now instead of at the
      // deadline.
      if (xcb_connection_has_error(c_)) return owned<xcb_generic_event_t>(nullptr);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return owned<xcb_generic_event_t>(nullptr);
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, int(std::min<qint64>(left, 1000)));
    }
  }

  // Borrowed: readX11Clipboard() disconnects it.
  xcb_connection_t* c_;
  ClipboardReadLimits limits_;
  Clock::time_point end_;
  xcb_window_t window_ = XCB_NONE;
  QList<xcb_intern_atom_cookie_t> cookies_;
  xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, incr_ = XCB_NONE, utf8_ = XCB_NONE, property_ = XCB_NONE;
  QHash<xcb_atom_t, QString> names_;
};

}  // namespace

ClipboardContent readX11Clipboard(const ClipboardReadLimits& limits) {
  ClipboardContent content;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  // xcb_connect() returns an object even when it fails, and that too must be disconnected, so the
  // guard comes before the error check.
  auto close = qScopeGuard([c] { xcb_disconnect(c); });
  Reader reader(c, limits);
  if (xcb_connection_has_error(c) || !reader.open()) {
    content.complete = false;
    return content;
  }
  // An empty clipboard is a complete answer, not a failure.
  if (!reader.hasOwner()) return content;

  QByteArray list;
  xcb_atom_t type = XCB_NONE;
  if (reader.convert(reader.targets(), &list, &type) != Reader::Outcome::read) {
    content.complete = false;
    return content;
  }
  QList<xcb_atom_t> offered;
  // The list is an array of 32-bit atoms; stray bytes at the end are ignored, so 10 bytes give
  // two.
  for (qsizetype at = 0; at + 4 <= list.size(); at += 4) offered.append(qFromUnaligned<quint32>(list.constData() + at));

  // The owner's text is read once, in the best form it offers, and kept as
  // UTF-8; every other format that has a MIME type's name as it is. What
  // names no MIME type (TARGETS, TIMESTAMP, MULTIPLE, a PIXMAP) is the
  // protocol's own, not content.
  struct Text {
    xcb_atom_t atom = XCB_NONE;
    int rank = 0;  // higher is better
    bool latin1 = false;
  } text;
  QList<QPair<QString, xcb_atom_t>> plan;
  qsizetype textAt = -1;
  for (const xcb_atom_t atom : std::as_const(offered)) {
    const QString name = reader.atomName(atom);
    int rank = 0;
    if (atom == reader.utf8()) rank = 4;
    else if (name.compare(QLatin1String("text/plain;charset=utf-8"), Qt::CaseInsensitive) == 0) rank = 3;
    else if (name == QLatin1String("text/plain")) rank = 2;
    else if (name == QLatin1String("STRING")) rank = 1;
    if (rank > 0) {
      // The first text form fixes the place of text in the order; its atom is filled in after the
      // loop. STRING, image/png, UTF8_STRING gives text/plain, then image/png, with the text read
      // as UTF8_STRING.
      if (textAt < 0) {
        textAt = plan.size();
        plan.append({QStringLiteral("text/plain"), XCB_NONE});
      }
      if (rank > text.rank) text = {atom, rank, rank == 1};
      continue;
    }
    // Other text/plain variants, such as those in another charset, are skipped because the text is
    // already covered by the ranks above.
    if (!name.contains(QLatin1Char('/')) || name.startsWith(QLatin1String("text/plain"))) continue;
    if (std::any_of(plan.cbegin(), plan.cend(), [&name](const auto& p) { return p.first == name; })) continue;
    plan.append({name, atom});
  }
  if (textAt >= 0) plan[textAt].second = text.atom;

  qsizetype total = 0;
  for (const auto& [format, atom] : std::as_const(plan)) {
    QByteArray data;
    switch (reader.convert(atom, &data, &type)) {
      case Reader::Outcome::read:
        // Done before the size is counted, since a Latin-1 byte above 0x7F becomes two in UTF-8.
        if (format == QLatin1String("text/plain") && text.latin1) data = QString::fromLatin1(data).toUtf8();
        if (total + data.size() > limits.maxTotalBytes) {
          content.complete = false;
          // Leaves only the switch, so a smaller format can still fit: with 128 MiB allowed, after
          // 100 a format of 40 is dropped and one of 20 is kept.
          break;
        }
        total += data.size();
        if (!data.isEmpty()) content.formats.append({format, data});
        break;
      case Reader::Outcome::refused:
        break;  // offered but not given: nothing to put back
      case Reader::Outcome::tooLarge:
        content.complete = false;
        break;
      case Reader::Outcome::timedOut:
        // An owner that did not answer this will not answer the next one
        // sooner: what was read is what there is.
        content.complete = false;
        return content;
    }
  }
  return content;
}

}  // namespace zorva
