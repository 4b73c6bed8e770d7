// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/* The public header from C: it compiles as C11, the records have the layout
 * that callers build against, the operations link under their plain names,
 * and the header's macros leave a consumer's own names alone. */

/* A consumer's export macro, under the name the visibility guides suggest. */
#define DLL_PUBLIC extern

#include <nodechain/dll.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

/* Three pointers in their order, with no padding; the handle is one pointer. */
_Static_assert(offsetof(dll_node, data) == 0, "data comes first");
_Static_assert(offsetof(dll_node, prev) == sizeof(void *), "prev follows data");
_Static_assert(offsetof(dll_node, next) == 2 * sizeof(void *), "next follows prev");
_Static_assert(sizeof(dll_node) == 3 * sizeof(void *), "a node is three pointers");
_Static_assert(offsetof(dll_list, head) == 0, "head is the handle's only field");
_Static_assert(sizeof(dll_list) == sizeof(void *), "the handle is one pointer");

DLL_PUBLIC int consumer_function(void);

int main(void) {
  int first = 1;
  int second = 2;
  dll_list *list = get_new_dll();
  if (list == NULL || list->head != NULL) {
    fputs("new list is not empty\n", stderr);
    return 1;
  }
  if (add_data_to_dll(list, &first) != 0 || add_data_to_dll(list, &second) != 0 ||
      add_data_to_dll(NULL, &first) != -1 || add_data_to_dll(list, NULL) != -1) {
    fputs("unexpected result from add_data_to_dll\n", stderr);
    return 1;
  }
  if (list->head->data != &second || list->head->next->data != &first ||
      list->head->next->prev != list->head || list->head->next->next != NULL) {
    fputs("links are wrong\n", stderr);
    return 1;
  }
  free(list->head->next);
  free(list->head);
  free(list);

  /* The layout as this target's compiler gives it, for the record. */
  printf("layout: %d-bit %s-endian; dll_node data %zu prev %zu next %zu size %zu align %zu\n",
         (int)(8 * sizeof(void *)), __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? "big" : "little",
         offsetof(dll_node, data), offsetof(dll_node, prev), offsetof(dll_node, next),
         sizeof(dll_node), _Alignof(dll_node));
  return 0;
}
