// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// Control of the test calloc in failing_calloc.cpp.
#ifndef TESTS_SUPPORT_FAILING_CALLOC_H
#define TESTS_SUPPORT_FAILING_CALLOC_H

// From now on, the nth call of calloc returns null (n counted from 1); every
// other call succeeds. 0 turns failures off. Resets the call count.
void failing_calloc_arm(long nth);

// Calls of calloc since the last arm.
long failing_calloc_calls();

#endif
