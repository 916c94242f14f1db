#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

namespace zorva::applifetime {

// What makes the app's children end with it, however it ends.
//
// A quit asked for from outside (SIGTERM at logout, SIGINT from Ctrl+C in a
// terminal, SIGHUP when that terminal closes) is the app's own quit: the event
// loop ends, so everything that runs on aboutToQuit (pending writes, ending
// child processes, removing temporary copies) runs too. A second such signal
// while the first is still being handled ends the process at once, for a quit
// that hangs.
//
// A death that runs none of that (a crash, SIGKILL) is covered by two means:
// a child forked by a thread that lasts as long as the app is killed by the
// system when that thread dies (PR_SET_PDEATHSIG, which follows the forking
// thread, not the process); and a small watcher process, forked once, kills
// the process groups and removes the files registered with it as soon as the
// app is gone (it sees the end of a socket only the app holds). The watcher
// reaches what a child started in its own group, which the system's signal
// does not.

// A file-size limit (ulimit -f) makes a write past it end the process with
// SIGXFSZ, before any window and with no word why. With the signal caught,
// such a write fails with EFBIG and takes the way of a write to a full disk.
// Caught rather than ignored: programs the app starts get the signal's
// default again as they start, as they would from a shell. Call first in
// main, before anything writes (the GL driver's shader cache does early);
// needs no application object.
void failWritesPastFileSizeLimit();

// Installs the quit on SIGTERM, SIGINT and SIGHUP and starts the watcher
// (off the calling thread: a fork of a large process takes a while, and is
// cheapest while the app is still small). Call once, after the application
// object exists, on its thread.
void install();

// Whether the calling thread lives as long as the app (its main thread):
// only a child forked there may be tied to its parent thread's death.
bool onLastingThread();

// For a child between fork and exec (async-signal-safe calls only): the
// child gets `signal` when the thread that forked it dies, and ends at once
// should its parent `parent` already be gone. Does nothing unless
// `forkedOnLastingThread`.
void dieWithParent(pid_t parent, bool forkedOnLastingThread, int signal);

// The group led by `leader` is killed should the app die before it drops the
// group again. Each registration is dropped once; a leader registered twice
// stays until dropped twice. Any thread.
void watchGroup(qint64 leader);
void dropGroup(qint64 leader);
// The file at `path` is removed should the app die before it drops the path.
void watchFile(const QString& path);
void dropFile(const QString& path);

// The watcher's process id; 0 before anything was registered.
qint64 watcherPid();

// A thread is left blocked inside a library (the sound system's, after its
// server stopped answering): the library's global destructors would free
// what that thread still waits on, and the process would abort at its end
// instead of ending. Once this is called, the end of the process stops at
// the global destructors of what existed before the call: when exit() comes
// to them (what main() owned is gone by then, its writes flushed), `flush`
// runs, standard output and error are flushed, and the process leaves with
// the status exit() was given. Main thread, during the quit.
void endBeforeLibraryTeardown(std::function<void()> flush);

}  // namespace zorva::applifetime
