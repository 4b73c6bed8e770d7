// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/*
 * nodechain: a doubly linked list of caller-owned item pointers.
 *
 * The list never owns, copies or reads its items. Callers walk the nodes
 * themselves, so both records are part of the interface: their layout is
 * shared with every program that links against the library. This header
 * compiles as C11 and as C++; include it as <nodechain/dll.h>.
 */
#ifndef NODECHAIN_DLL_H
#define NODECHAIN_DLL_H

/*
 * The version of the library this header belongs to, as the project states
 * it (major.minor.patch). The major version is the SONAME's: it goes up when
 * the binary interface changes incompatibly; the minor version goes up with
 * each function added. A program compares these with the version it needs
 * when it is compiled; the library has no call that tells its version when
 * the program runs.
 */
#define NODECHAIN_VERSION_MAJOR 1
#define NODECHAIN_VERSION_MINOR 0
#define NODECHAIN_VERSION_PATCH 0

#include <stdint.h>

/*
 * The library is built with hidden visibility; these two are its exports.
 * On Windows the DLL's exports are listed in its module-definition file
 * (list/exports.def), and a call through the import library's stub needs no
 * import mark on a function: the same declarations then serve the DLL, its
 * users and the static library, with MinGW as with MSVC. A program that
 * builds the static library into a DLL of its own may define
 * NODECHAIN_EXPORT itself (as __declspec(dllexport), say) before including
 * this header.
 */
#ifndef NODECHAIN_EXPORT
#if defined(_WIN32)
#define NODECHAIN_EXPORT
#elif defined(__GNUC__)
#define NODECHAIN_EXPORT __attribute__((visibility("default")))
#else
#define NODECHAIN_EXPORT
#endif
#endif

/*
 * The calling convention of the two functions. On Windows it is stated, so
 * that a caller compiled with another default (MSVC's /Gv or /Gz, say) still
 * calls them as the DLL defines them, by their plain names. Elsewhere there is
 * one convention and the mark is empty.
 */
#if defined(_WIN32)
#define NODECHAIN_CALL __cdecl
#else
#define NODECHAIN_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One element. Field order is fixed: callers read data and next directly. */
typedef struct dll_node {
  void *data;            /* the caller's item, stored unchanged */
  struct dll_node *prev; /* neighbour nearer the head; null on the head */
  struct dll_node *next; /* neighbour farther from the head; null on the last */
} dll_node;

/* The list handle. */
typedef struct dll_list {
  dll_node *head; /* newest node; null while nothing has been added */
} dll_list;

/* Returns a new empty list, or null when memory cannot be obtained. */
NODECHAIN_EXPORT dll_list *NODECHAIN_CALL get_new_dll(void);

/*
 * Puts data at the front of list. Returns 0 on success, -1 when either
 * pointer is null or the node cannot be allocated; on -1 the list is
 * unchanged.
 */
NODECHAIN_EXPORT int32_t NODECHAIN_CALL add_data_to_dll(dll_list *list, void *data);

#ifdef __cplusplus
}
#endif

#endif /* NODECHAIN_DLL_H */
