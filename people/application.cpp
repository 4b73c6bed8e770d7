// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// person_db: keeps three person records in a list and prints them, newest
// first. The list's nodes are read directly through the records of dll.h.
#include <nodechain/dll.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef PROGRAM_NAME
#define PROGRAM_NAME "person_db"
#endif

struct person {
  char name[32]; // zero-terminated: at most 31 characters
  int32_t age;
  int32_t weight;
};

struct person_row {
  const char *name;
  int32_t age;
  int32_t weight;
};

// In order of creation; each goes to the front of the list.
static const person_row sample_people[] = {
    {"Tavrinek", 31, 75},
    {"Ulmaro", 41, 70},
    {"Zeko", 29, 55},
};
static const size_t sample_count = sizeof sample_people / sizeof sample_people[0];

static person *new_person(const person_row *row) {
  auto *record = static_cast<person *>(calloc(1, sizeof(person)));
  if (record == nullptr) {
    return nullptr;
  }
  // Copy the characters only: the zero fill supplies the terminator.
  memcpy(record->name, row->name, strnlen(row->name, sizeof record->name - 1));
  record->age = row->age;
  record->weight = row->weight;
  return record;
}

static void print_person_details(const person *record) {
  if (record == nullptr) {
    return;
  }
  printf("Name = %s\n", record->name);
  printf("Age = %d\n", record->age);
  printf("weight = %d\n", record->weight);
}

static void print_person_db(const dll_list *list) {
  if (list == nullptr) {
    return;
  }
  for (const dll_node *node = list->head; node != nullptr; node = node->next) {
    print_person_details(static_cast<const person *>(node->data));
  }
}

// A report that did not reach its destination is a failure, not a success.
static int finish_report(void) {
  if (fflush(stdout) == 0 && ferror(stdout) == 0) {
    return EXIT_SUCCESS;
  }
  fprintf(stderr, PROGRAM_NAME ": write error: %s\n", strerror(errno));
  return EXIT_FAILURE;
}

int main(int argc, char **argv) {
  (void)argc;
  (void)argv;

  // Everything is allocated before anything is printed, so a failure leaves
  // stdout empty rather than holding part of the report.
  person *people[sample_count];
  bool complete = true;
  for (size_t i = 0; i < sample_count; ++i) {
    people[i] = new_person(&sample_people[i]);
    complete = complete && people[i] != nullptr;
  }
  dll_list *list = get_new_dll();
  complete = complete && list != nullptr;
  for (size_t i = 0; complete && i < sample_count; ++i) {
    complete = add_data_to_dll(list, people[i]) == 0;
  }
  // Nothing is released: what was allocated lives until the process ends.
  if (!complete) { // NOLINT(clang-analyzer-unix.Malloc)
    fputs(PROGRAM_NAME ": out of memory\n", stderr);
    return EXIT_FAILURE;
  }

  print_person_db(list);
  return finish_report();
}
