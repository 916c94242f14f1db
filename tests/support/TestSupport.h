#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva::test {

// Points the settings, caches and data folders at a fresh temporary folder,
// so no test reads or writes the user's own files. Call before the app object exists.
void isolateUserFolders();

// Collects every log line while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const QStringList& lines() const { return lines_; }
  bool contains(const QString& text) const;
  void clear() { lines_.clear(); }

 private:
  QStringList lines_;
};

// Runs the event loop until `condition` holds or `timeoutMs` passes.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

}  // namespace zorva::test

// A Qt Test main that isolates the user's folders first.
#define ZORVA_TEST_MAIN(TestClass)                       \
  int main(int argc, char** argv) {                      \
    zorva::test::isolateUserFolders();                   \
    QCoreApplication app(argc, argv);                    \
    app.setAttribute(Qt::AA_Use96Dpi, true);             \
    TestClass tc;                                        \
    QTEST_SET_MAIN_SOURCE_PATH                           \
    return QTest::qExec(&tc, argc, argv);                \
  }

#define ZORVA_GUI_TEST_MAIN(TestClass)                   \
  int main(int argc, char** argv) {                      \
    zorva::test::isolateUserFolders();                   \
    QGuiApplication app(argc, argv);                     \
    TestClass tc;                                        \
    QTEST_SET_MAIN_SOURCE_PATH                           \
    return QTest::qExec(&tc, argc, argv);                \
  }
