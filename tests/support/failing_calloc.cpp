// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// A calloc that fails on request. Linked into a test program it replaces the
// C library's calloc for the whole process; built as a module and preloaded
// into one of our programs, it is armed from FAILING_CALLOC_AT when the module
// is loaded, so only the program's own calls are counted; with
// FAILING_CALLOC_COUNT_TO set, it writes that count to the file it names
// when the program ends.
#include "failing_calloc.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {
long calls_until_failure = 0; // 0: never fail
long calls_seen = 0;
} // namespace

// Same declaration as the C library's, so that this one takes its place;
// its noexcept too, which some C libraries declare (glibc) and
// others do not (wasi-libc, Emscripten's musl).
extern "C" void *calloc(size_t count, size_t size) noexcept(noexcept(calloc(0, 0))) {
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
  void *block = malloc(total);
  if (block != nullptr) {
    memset(block, 0, total);
  }
  return block;
}

void failing_calloc_arm(long nth) {
  calls_until_failure = nth;
  calls_seen = 0;
}

long failing_calloc_calls() { return calls_seen; }

__attribute__((constructor)) static void arm_from_environment() {
  const char *nth = getenv("FAILING_CALLOC_AT");
  if (nth != nullptr) {
    failing_calloc_arm(strtol(nth, nullptr, 10));
  }
}

// How many allocations a program really makes depends on what the optimiser
// kept, so the tests ask the program rather than assume a number.
__attribute__((destructor)) static void report_count() {
  const char *path = getenv("FAILING_CALLOC_COUNT_TO");
  if (path == nullptr) {
    return;
  }
  FILE *report = fopen(path, "w");
  if (report != nullptr) {
    fprintf(report, "%ld\n", calls_seen);
    fclose(report);
  }
}
