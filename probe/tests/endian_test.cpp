// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

#include "endian.h"

#include <gtest/gtest.h>

#include <bit>

TEST(MachineEndiannessType, AgreesWithTheCompilersByteOrder) {
  EXPECT_EQ(machine_endianness_type(), std::endian::native == std::endian::little ? 1 : 0);
}
