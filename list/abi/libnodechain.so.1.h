// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// The binary interface of libnodechain.so.1, frozen as released: the layout
// of the two records and the types of the two exports. tests/check_abi.sh
// builds a stand-in library from this file with the compiler of the build
// and has abidiff compare the built library with it, so the reference does
// not depend on libabigail's format, nor on the machine. It records, it is
// not included: programs include <nodechain/dll.h>. Change it only with the
// interface, and an incompatible change only with a new SONAME.
#include <stdint.h>

extern "C" {
typedef struct dll_node {
  void *data;
  struct dll_node *prev, *next;
} dll_node;
typedef struct dll_list {
  dll_node *head;
} dll_list;

// A record of each kind, so that every compiler describes both in full
// (clang describes a type used only through pointers by its name alone).
static dll_node node;
static dll_list list = {&node};

__attribute__((visibility("default"))) dll_list *get_new_dll(void) { return &list; }
__attribute__((visibility("default"))) int32_t add_data_to_dll(dll_list *, void *) { return -1; }
}
