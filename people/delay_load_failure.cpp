// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// person_db_shared on Windows takes its list calls from a delay-loaded
// libnodechain DLL: the DLL is loaded, and each function looked up, at its
// first call. When that fails the delay-load helper would raise an
// exception (0xC06D007E) that ends the program as a crash. Its failure hook
// turns it into what the program says instead: one line on stderr naming
// the DLL, or the function it lacks, and exit status 127, as the loader
// does on Linux. The first list call comes before any output, so stdout
// stays empty.
#include <windows.h>

#include <delayimp.h>
#include <stdio.h>
#include <stdlib.h>

#ifndef PROGRAM_NAME
#define PROGRAM_NAME "person_db_shared"
#endif

static FARPROC WINAPI delay_load_failed(unsigned notification, PDelayLoadInfo info) {
  if (notification == dliFailLoadLib) {
    fprintf(stderr, PROGRAM_NAME ": cannot load %s\n", info->szDll);
  } else if (notification == dliFailGetProc && info->dlp.fImportByName != FALSE) {
    fprintf(stderr, PROGRAM_NAME ": %s has no function %s\n", info->szDll, info->dlp.szProcName);
  } else if (notification == dliFailGetProc) {
    fprintf(stderr, PROGRAM_NAME ": %s has no function number %lu\n", info->szDll,
            static_cast<unsigned long>(info->dlp.dwOrdinal));
  } else {
    return nullptr;
  }
  exit(127);
}

// The helper calls the hook of this name (delayimp.h).
PfnDliHook __pfnDliFailureHook2 = delay_load_failed; // NOLINT(bugprone-reserved-identifier)
