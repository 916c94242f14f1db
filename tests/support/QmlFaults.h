#pragma once

// A warning or error of the app's own QML (a TypeError, a ReferenceError,
// "Unable to assign", "Cannot read property", a binding loop, a component
// that does not load, a console.warn) is a fault, not noise: while a test
// runs, each fails the test function that met it.
//
// The app's own files are its modules' QML and scripts, at qrc:/Zorva/… or,
// for the modules loaded as plugins, at a file: address under a Zorva/
// folder. Let through, since no change of the app's QML mends them here:
// messages located in Qt's own QML (the styles' controls, qrc:/qt-project.org/
// or Qt's qml folder), messages with no QML location at all (Qt's C++, the
// window system, Qt Multimedia and FFmpeg, the web engine, PulseAudio) and
// the tests' own host QML (a probe that is meant to fail, say). Debug and
// info lines never fail.

#include <QMessageLogContext>
#include <QObject>
#include <QString>

#include <functional>

namespace zorva::test {

// Whether the message is a warning (or worse) located in one of the app's own QML files.
bool isAppQmlFault(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Installs a message handler over the current one (once; later calls only
// change what a fault does). Every message still reaches the handler below;
// a fault then goes to `onFault`, or, by default, fails the test function
// running on the main thread (QTest::qFail: the function goes on, its result
// is a failure). A fault with no test function running, or from another
// thread, is counted for appQmlFaultsOutsideTests().
void failOnAppQmlFaults(std::function<void(const QString& message)> onFault = {});

// Faults met where no test function could take them.
int appQmlFaultsOutsideTests();

// QTest::qExec with the handler above in place over Qt Test's own (which
// qExec installs first): nonzero when a test failed or a fault came outside them.
int runTests(QObject& testObject, int argc, char** argv);

}  // namespace zorva::test
