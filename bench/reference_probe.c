// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/* The floor for a whole run of endian_probe: one line, one call, one check. */
#include <stdio.h>

int main(void) {
  puts("Little endian machine");
  return fflush(stdout) == 0 && ferror(stdout) == 0 ? 0 : 1;
}
