#pragma once

#include <QUrl>

namespace zorva {

// Hands links to the desktop's default handler (the browser, the mail client).
// Links come from service data, so only http, https and mailto are ever
// handed over: anything else (file, custom schemes, javascript…) could launch
// a local program or open a local file, and is refused and logged by scheme only.
class LinkOpener {
 public:
  static bool isAllowed(const QUrl& url);

  // True when the link was handed to the desktop.
  static bool open(const QUrl& url);

  // A "mailto:" link that opens a new message holding `body`, encoded so
  // that any text arrives whole and adds no recipients or other fields.
  static QUrl mailWithBody(const QString& body);
};

}  // namespace zorva
