/*
 * Queues glibc's malloc_trim on the global thread pool and returns without waiting.
 */
#include "platform/Memory.h"

#include <QThreadPool>

#include <malloc.h>

namespace zorva {

void returnFreedMemory() {
  QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

}  // namespace zorva
