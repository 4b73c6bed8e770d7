// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/* Windows: a list made by the DLL, released through the free of the C
 * runtime named on the command line (msvcrt.dll, ucrtbase.dll, ...), as a
 * caller built against another runtime than the DLL's must do it. Before
 * each block goes to that free, the runtime's own heap (_get_heap_handle)
 * must hold it (HeapValidate): a block from another runtime's heap ends the
 * run with status 1 and a line on stderr, before any is freed. */
#include <nodechain/dll.h>

#include <stdint.h>
#include <stdio.h>
#include <windows.h>

typedef void (*free_function)(void *);
typedef intptr_t (*heap_function)(void);

enum { item_count = 3 };

int main(int argc, char **argv) {
  static int items[item_count];
  if (argc != 2) {
    fputs("usage: release_list RUNTIME_DLL\n", stderr);
    return 2;
  }
  const char *runtime = argv[1];
  HMODULE module = LoadLibraryA(runtime);
  free_function release = NULL;
  heap_function heap_of = NULL;
  if (module != NULL) {
    /* GetProcAddress gives every function one type; these are the runtime's. */
    release = (free_function)(void (*)(void))GetProcAddress(module, "free");
    heap_of = (heap_function)(void (*)(void))GetProcAddress(module, "_get_heap_handle");
  }
  if (release == NULL || heap_of == NULL) {
    fprintf(stderr, "release_list: %s has no free or _get_heap_handle\n", runtime);
    return 2;
  }

  dll_list *list = get_new_dll();
  for (int i = 0; i < item_count; ++i) {
    if (list == NULL || add_data_to_dll(list, &items[i]) != 0) {
      fputs("release_list: out of memory\n", stderr);
      return 2;
    }
  }

  HANDLE heap = (HANDLE)heap_of();
  int nodes = 0;
  for (dll_node *node = list->head; node != NULL; node = node->next, ++nodes) {
    if (!HeapValidate(heap, 0, node)) {
      fprintf(stderr, "release_list: node %d is not a block of %s's heap\n", nodes, runtime);
      return 1;
    }
  }
  if (!HeapValidate(heap, 0, list)) {
    fprintf(stderr, "release_list: the handle is not a block of %s's heap\n", runtime);
    return 1;
  }
  for (dll_node *node = list->head; node != NULL;) {
    dll_node *next = node->next;
    release(node);
    node = next;
  }
  release(list);
  printf("released %d nodes and the handle through %s\n", nodes, runtime);
  return 0;
}
