// A calloc that fails on request. Linked into a test program it replaces the
// C library's calloc for the whole process; built as a module and preloaded
// into one of our programs, it is armed from FAILING_CALLOC_AT when the module
// is loaded, so only the program's own calls are counted.
#include "failing_calloc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
long calls_until_failure = 0; // 0: never fail
long calls_seen = 0;
} // namespace

// Same declaration as the C library's, so that this one takes its place.
extern "C" void *calloc(size_t count, size_t size) noexcept {
  ++calls_seen;
  if (calls_until_failure > 0 && --calls_until_failure == 0) {
    errno = ENOMEM;
    return nullptr;
  }
  size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  void *block = std::malloc(total);
  if (block != nullptr) {
    std::memset(block, 0, total);
  }
  return block;
}

void failing_calloc_arm(long nth) {
  calls_until_failure = nth;
  calls_seen = 0;
}

long failing_calloc_calls() { return calls_seen; }

__attribute__((constructor)) static void arm_from_environment() {
  const char *nth = std::getenv("FAILING_CALLOC_AT");
  if (nth != nullptr) {
    failing_calloc_arm(std::strtol(nth, nullptr, 10));
  }
}
