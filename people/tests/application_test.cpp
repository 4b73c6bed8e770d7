// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// The report's printing, reached through a test build of the program's source.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#define main person_db_main
#include "application.cpp" // NOLINT(bugprone-suspicious-include): reaches file-local functions
#undef main

namespace {

std::string printed(void (*print)(const dll_list *), const dll_list *list) {
  testing::internal::CaptureStdout();
  print(list);
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(PrintPersonDb, NullOrEmptyListPrintsNothing) {
  dll_list empty = {nullptr};
  EXPECT_EQ(printed(print_person_db, nullptr), "");
  EXPECT_EQ(printed(print_person_db, &empty), "");
}

TEST(PrintPersonDb, PrintsEachPersonAsThreeLines) {
  struct {
    person record;
    const char *expected;
  } cases[] = {
      {{"Zeko", 29, 55}, "Name = Zeko\nAge = 29\nweight = 55\n"},
      {{"Nemo", -1, -70}, "Name = Nemo\nAge = -1\nweight = -70\n"},
      {{"", 0, 0}, "Name = \nAge = 0\nweight = 0\n"},
      {{"x", INT32_MIN, INT32_MAX}, "Name = x\nAge = -2147483648\nweight = 2147483647\n"},
      {{"Abcdefghijklmnopqrstuvwxyz01234", 7, 8},
       "Name = Abcdefghijklmnopqrstuvwxyz01234\nAge = 7\nweight = 8\n"},
  };
  for (auto &one : cases) {
    SCOPED_TRACE(one.expected);
    dll_node node = {&one.record, nullptr, nullptr};
    dll_list list = {&node};
    EXPECT_EQ(printed(print_person_db, &list), one.expected);
  }
}

TEST(PrintPersonDb, WalksFromHeadAlongNext) {
  person first = {"First", 1, 10};
  person second = {"Second", 2, 20};
  dll_node tail = {&second, nullptr, nullptr};
  dll_node head = {&first, nullptr, &tail};
  tail.prev = &head;
  dll_list list = {&head};
  EXPECT_EQ(printed(print_person_db, &list),
            "Name = First\nAge = 1\nweight = 10\nName = Second\nAge = 2\nweight = 20\n");
}

TEST(PrintPersonDb, SkipsANodeWithoutAnItem) {
  person first = {"First", 1, 10};
  person last = {"Last", 3, 30};
  dll_node tail = {&last, nullptr, nullptr};
  dll_node empty = {nullptr, nullptr, &tail};
  dll_node head = {&first, nullptr, &empty};
  empty.prev = &head;
  tail.prev = &empty;
  dll_list list = {&head};
  EXPECT_EQ(printed(print_person_db, &list),
            "Name = First\nAge = 1\nweight = 10\nName = Last\nAge = 3\nweight = 30\n");
}

TEST(NewPerson, StoresAtMost31CharactersAndAlwaysATerminator) {
  const person_row longest = {"Abcdefghijklmnopqrstuvwxyz01234", 1, 2};
  const person_row too_long = {"Abcdefghijklmnopqrstuvwxyz0123456789", 1, 2};
  for (const person_row *row : {&longest, &too_long}) {
    person *record = new_person(row);
    if (record == nullptr) {
      FAIL() << "out of memory";
    }
    EXPECT_STREQ(record->name, "Abcdefghijklmnopqrstuvwxyz01234");
    std::free(record);
  }
}

} // namespace
