// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/* A stand-in for libnodechain that holds only one of its functions: built
 * with STUB_NAME (NAME the function's name in capitals) it has only that
 * function. Each says on stderr that it ran ("stand-in NAME called"), which
 * shows whether a program got as far as calling it. */
#include <nodechain/dll.h>

#include <stdio.h>
#include <stdlib.h>

#ifdef STUB_GET_NEW_DLL
dll_list *get_new_dll(void) {
  fputs("stand-in get_new_dll called\n", stderr);
  return calloc(1, sizeof(dll_list));
}
#endif

#ifdef STUB_ADD_DATA_TO_DLL
int32_t add_data_to_dll(dll_list *list, void *data) {
  (void)list;
  (void)data;
  fputs("stand-in add_data_to_dll called\n", stderr);
  return -1;
}
#endif
