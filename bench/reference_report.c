// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

/* The floor for a whole run of person_db: the same nine lines, printed with
 * the same printf calls, and the same check that they were written. */
#include <stdio.h>

/* Hides a name's value from the optimiser, which would otherwise turn
 * printf("Name = %s\n", "Zeko") into puts("Name = Zeko"): the program prints
 * names it reads from memory and cannot take that shortcut either. */
static const char *opaque(const char *name) {
  __asm__("" : "+r"(name));
  return name;
}

int main(void) {
  printf("Name = %s\n", opaque("Zeko"));
  printf("Age = %d\n", 29);
  printf("weight = %d\n", 55);
  printf("Name = %s\n", opaque("Ulmaro"));
  printf("Age = %d\n", 41);
  printf("weight = %d\n", 70);
  printf("Name = %s\n", opaque("Tavrinek"));
  printf("Age = %d\n", 31);
  printf("weight = %d\n", 75);
  return fflush(stdout) == 0 && ferror(stdout) == 0 ? 0 : 1;
}
