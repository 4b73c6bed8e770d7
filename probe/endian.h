// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/* Run-time test of the machine's byte order. */
#ifndef ENDIAN_PROBE_ENDIAN_H
#define ENDIAN_PROBE_ENDIAN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the least significant byte is stored first (little-endian), 0 when
 * the most significant byte is (big-endian). */
int32_t machine_endianness_type(void);

#ifdef __cplusplus
}
#endif

#endif /* ENDIAN_PROBE_ENDIAN_H */
