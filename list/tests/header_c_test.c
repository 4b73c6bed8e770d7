/* The public header from C: it compiles as C11, the records keep their field
 * order, and the operations link under their plain names. */
#include "dll.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

_Static_assert(offsetof(dll_node, data) == 0, "data comes first");
_Static_assert(offsetof(dll_node, prev) < offsetof(dll_node, next), "prev before next");
_Static_assert(offsetof(dll_list, head) == 0, "head is the handle's only field");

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
  return 0;
}
