// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

#include <nodechain/dll.h>

#include <stdlib.h>

dll_list *NODECHAIN_CALL get_new_dll(void) {
  // The zero fill leaves head null: the list starts empty.
  return static_cast<dll_list *>(calloc(1, sizeof(dll_list)));
}

int32_t NODECHAIN_CALL add_data_to_dll(dll_list *list, void *data) {
  if (list == nullptr || data == nullptr) {
    return -1;
  }
  auto *node = static_cast<dll_node *>(calloc(1, sizeof(dll_node)));
  if (node == nullptr) {
    return -1;
  }
  // prev stays null from the zero fill: the new node becomes the head.
  node->data = data;
  node->next = list->head;
  if (list->head != nullptr) {
    list->head->prev = node;
  }
  list->head = node;
  return 0;
}
