#pragma once

#include <QtGlobal>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

namespace zorva::test {

// Before the application object: the web engine without GPU, one renderer for
// all pages, and without Chromium's sandbox, which refuses the root user.
inline void prepareWebEngine() {
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --renderer-process-limit=1");
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QtWebEngineQuick::initialize();
}

}  // namespace zorva::test
