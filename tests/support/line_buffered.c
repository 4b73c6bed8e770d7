// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/* Preloaded into a program, makes its stdout line buffered, as on a
 * terminal: each line is written as it is completed. It does what stdbuf -oL
 * does, and is built for whatever machine the program is built for. */
#include <stdio.h>

__attribute__((constructor)) static void line_buffered_stdout(void) {
  setvbuf(stdout, NULL, _IOLBF, BUFSIZ);
}
