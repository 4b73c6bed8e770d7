// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/* A program of a library user: builds against an installed nodechain and
 * prints three items newest first, one per line. */
#include <nodechain/dll.h>

#include <stdio.h>

int main(void) {
  static char a[] = "a", b[] = "b", c[] = "c";
  dll_list *list = get_new_dll();
  if (list == NULL || add_data_to_dll(list, a) != 0 || add_data_to_dll(list, b) != 0 ||
      add_data_to_dll(list, c) != 0) {
    fputs("consumer: out of memory\n", stderr);
    return 1;
  }
  for (const dll_node *node = list->head; node != NULL; node = node->next) {
    puts((const char *)node->data);
  }
  return 0;
}
