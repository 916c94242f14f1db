#pragma once

#include <csignal>

#include <sys/resource.h>

namespace zorva::test {

// A full disk without root rights: while alive, no file of the process grows
// past `bytes` (RLIMIT_FSIZE). SIGXFSZ is ignored meanwhile, so such a write
// fails with EFBIG, as one on a full file system fails with ENOSPC, instead
// of ending the process. Only writes to files past the limit fail: keep the
// test's own output on a pipe or terminal.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // Space returns.
  void lift() {
    if (lifted_) return;
    lifted_ = true;
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool lifted_ = false;
};

}  // namespace zorva::test
