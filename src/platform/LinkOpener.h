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
};

}  // namespace zorva
