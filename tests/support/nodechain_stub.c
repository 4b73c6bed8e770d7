// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/* A stand-in for libnodechain that lacks one of its two functions: built with
 * STUB_GET_NEW_DLL it has only get_new_dll, with STUB_ADD_DATA_TO_DLL only
 * add_data_to_dll. Its get_new_dll says on stderr that it ran, which shows
 * whether a program got as far as calling it. */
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
  return -1;
}
#endif
