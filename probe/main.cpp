// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

#include "endian.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main() {
  puts(machine_endianness_type() != 0 ? "Little endian machine" : "Bit endian machine");
  // The answer must reach its destination; a full or closed stdout is a failure.
  if (fflush(stdout) == 0 && ferror(stdout) == 0) {
    return EXIT_SUCCESS;
  }
  fprintf(stderr, "endian_probe: write error: %s\n", strerror(errno));
  return EXIT_FAILURE;
}
