// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

#include "endian.h"

int32_t machine_endianness_type(void) {
  // volatile makes the compiled function really store the value and load its
  // first byte; otherwise the compiler answers from its own target settings.
  volatile uint16_t one = 1;
  const volatile unsigned char *lowest = reinterpret_cast<const volatile unsigned char *>(&one);
  return *lowest == 0 ? 0 : 1;
}
