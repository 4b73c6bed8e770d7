// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// The report's printing, reached through a test build of the program's source.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

// Renaming main keeps the program's entry point from clashing with the one that runs the tests,
// while its static functions, compiled into this same unit, can be called directly.
#define main person_db_main
#include "application.cpp" // NOLINT(bugprone-suspicious-include): reaches file-local functions
#undef main

namespace {

// The capture works below stdio, on the file descriptor, so text still in stdout's buffer is
// flushed before the captured output is read.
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
  // Not const, because a node's data is a plain void pointer. The last name has 26 letters and 5
  // digits: 31 characters, the most that leave room for the terminator in name[32].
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

// Each case links its items, from head to tail, into a list of its own; a
// node without an item is passed over.
TEST(PrintPersonDb, WalksFromHeadAlongNext) {
  person first = {"First", 1, 10};
  person second = {"Second", 2, 20};
  struct {
    const char *name;
    std::vector<person *> chain;
    const char *expected;
  } const cases[] = {
      {"two people",
       {&first, &second},
       "Name = First\nAge = 1\nweight = 10\nName = Second\nAge = 2\nweight = 20\n"},
      {"a node without an item between them",
       {&first, nullptr, &second},
       "Name = First\nAge = 1\nweight = 10\nName = Second\nAge = 2\nweight = 20\n"},
  };
  for (const auto &run : cases) {
    SCOPED_TRACE(run.name);
    // Sized once up front, since the links hold addresses of elements and growing the vector would
    // move them.
    std::vector<dll_node> nodes(run.chain.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      // A null in the chain leaves data null: print_person_details returns at once and the walk
      // goes on to the next node.
      nodes[i].data = run.chain[i];
      nodes[i].prev = i == 0 ? nullptr : &nodes[i - 1];
      nodes[i].next = i + 1 == nodes.size() ? nullptr : &nodes[i + 1];
    }
    dll_list list = {nodes.data()};
    EXPECT_EQ(printed(print_person_db, &list), run.expected);
  }
}

// The second name has 36 characters; new_person copies the first 31, and the last byte stays zero
// from calloc, so both rows give the same name.
TEST(NewPerson, StoresAtMost31CharactersAndAlwaysATerminator) {
  const person_row longest = {"Abcdefghijklmnopqrstuvwxyz01234", 1, 2};
  const person_row too_long = {"Abcdefghijklmnopqrstuvwxyz0123456789", 1, 2};
  for (const person_row *row : {&longest, &too_long}) {
    person *record = new_person(row);
    // FAIL returns from the test, so a null record is never read below.
    if (record == nullptr) {
      FAIL() << "out of memory";
    }
    EXPECT_STREQ(record->name, "Abcdefghijklmnopqrstuvwxyz01234");
    std::free(record);
  }
}

} // namespace
