#pragma once

#include <QUrl>

#include <functional>

namespace zorva {

// Hands links to the desktop's default handler (the browser, the mail client).
// Links come from service data, so only http, https and mailto are ever
// handed over: anything else (file, custom schemes, javascript…) could launch
// a local program or open a local file, and is refused and logged by scheme only.
class LinkOpener {
 public:
  static bool isAllowed(const QUrl& url);

  // True when the link was handed to the desktop. Each hand-over is
  // announced (notifications::linkOpenFinished, userInfo "opened"), so the
  // window can say when the desktop had nothing to open it with.
  static bool open(const QUrl& url);

  // What hands a link to the desktop (QDesktopServices); a test puts one in
  // that fails as a desktop without a browser does. Empty: the desktop's.
  static void setDesktopHandler(std::function<bool(const QUrl&)> handler);
  // Hands `url` to that handler as it is, checking nothing: for the app's own
  // files and folders (FileReveal), never for a link from outside.
  static bool handToDesktop(const QUrl& url);

  // A "mailto:" link that opens a new message holding `body`, encoded so
  // that any text arrives whole and adds no recipients or other fields.
  static QUrl mailWithBody(const QString& body);
};

}  // namespace zorva
