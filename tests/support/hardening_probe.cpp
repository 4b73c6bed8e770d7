// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// Built and linked like the deliverables, never loaded. What it contains
// shows what those flags really give, whatever the optimiser inlines or
// removes in the programs themselves, so the checks judge by it:
//  - calls of __printf_chk and __fprintf_chk: the printf family fortified;
//  - a call of __stack_chk_fail: a frame holding a buffer is guarded;
//  - a frame of many pages, probed page by page: stack-clash protection
//    (no deliverable has a frame of even one page, so none needs probes).
// Its functions are exported, so no optimiser may drop them.
#include <stddef.h>
#include <stdio.h>
#include <string.h>

extern "C" int nodechain_fortify_probe(const char *text, int number) {
  return printf("%s %d\n", text, number) + fprintf(stderr, "%s %d\n", text, number);
}

// The buffer goes to code the compiler cannot see, so it stays in the frame.
extern "C" int nodechain_canary_probe(void (*fill)(char *, size_t)) {
  char buffer[16];
  fill(buffer, sizeof buffer);
  return buffer[0];
}

#ifdef _WIN32
// MinGW-w64's headers fortify the string functions, not the printf family:
// a fortified copy into a buffer of known size is a call of __memcpy_chk.
extern "C" int nodechain_fortify_memcpy_probe(const char *from, size_t size) {
  char buffer[16];
  memcpy(buffer, from, size);
  return buffer[0];
}
#endif

extern "C" int nodechain_big_frame_probe(int index) {
  volatile char buffer[64 * 1024];
  buffer[index] = 1;
  return buffer[0];
}
