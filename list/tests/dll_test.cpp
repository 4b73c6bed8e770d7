// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

#include <nodechain/dll.h>

#include "failing_calloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <type_traits>
#include <vector>

static_assert(std::is_standard_layout_v<dll_node> && std::is_standard_layout_v<dll_list>);

namespace {

using items = std::vector<void *>;

// Walks the list along next and back along prev, checks every link, and
// returns the items from head to tail.
items checked_items(const dll_list *list) {
  items forward;
  const dll_node *last = nullptr;
  for (const dll_node *node = list->head; node != nullptr; node = node->next) {
    EXPECT_EQ(node->prev, last) << "at position " << forward.size();
    EXPECT_NE(node->data, nullptr);
    forward.push_back(node->data);
    last = node;
  }
  items backward;
  for (const dll_node *node = last; node != nullptr; node = node->prev) {
    backward.push_back(node->data);
  }
  EXPECT_EQ(backward, items(forward.rbegin(), forward.rend()));
  return forward;
}

class ListTest : public testing::Test {
protected:
  // The list has no release operation; the test frees what it made so that
  // leak checkers stay meaningful for the rest of the suite.
  void TearDown() override {
    failing_calloc_arm(0);
    for (dll_list *list : lists_) {
      for (dll_node *node = list->head; node != nullptr;) {
        dll_node *next = node->next;
        std::free(node);
        node = next;
      }
      std::free(list);
    }
  }

  dll_list *new_list() {
    dll_list *list = get_new_dll();
    if (list != nullptr) {
      lists_.push_back(list);
    }
    return list;
  }

  int a_ = 0, b_ = 0, c_ = 0;
  void *const a = &a_, *const b = &b_, *const c = &c_;

private:
  std::vector<dll_list *> lists_;
};

TEST_F(ListTest, NewListsAreEmptyAndDistinct) {
  dll_list *first = new_list();
  dll_list *second = new_list();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->head, nullptr);
  EXPECT_EQ(second->head, nullptr);
}

TEST_F(ListTest, NullArgumentsAreRefusedWithoutChangeOrAllocation) {
  dll_list *list = new_list();
  ASSERT_EQ(add_data_to_dll(list, a), 0);
  const dll_node *head = list->head;

  struct {
    dll_list *list;
    void *item;
  } const cases[] = {{nullptr, b}, {list, nullptr}, {nullptr, nullptr}};
  for (const auto &call : cases) {
    SCOPED_TRACE(testing::Message() << "list " << call.list << ", item " << call.item);
    failing_calloc_arm(0);
    EXPECT_EQ(add_data_to_dll(call.list, call.item), -1);
    EXPECT_EQ(failing_calloc_calls(), 0);
    EXPECT_EQ(list->head, head);
    EXPECT_EQ(checked_items(list), items({a}));
  }
}

// Each case adds items to one or more new lists; each list then holds its
// items newest first, one node per addition, every link checked.
TEST_F(ListTest, AdditionsGiveTheirItemsNewestFirst) {
  struct addition {
    size_t list;
    void *item;
  };
  struct {
    const char *name;
    std::vector<addition> additions;
    std::vector<items> expected; // for each list
  } const cases[] = {
      {"one item", {{0, a}}, {{a}}},
      {"three items", {{0, a}, {0, b}, {0, c}}, {{c, b, a}}},
      {"the same item twice", {{0, a}, {0, a}}, {{a, a}}},
      {"two lists", {{0, a}, {1, b}, {0, c}}, {{c, a}, {b}}},
  };
  for (const auto &run : cases) {
    SCOPED_TRACE(run.name);
    std::vector<dll_list *> lists;
    for (size_t i = 0; i < run.expected.size(); ++i) {
      lists.push_back(new_list());
      ASSERT_NE(lists.back(), nullptr);
    }
    for (const addition &add : run.additions) {
      ASSERT_EQ(add_data_to_dll(lists[add.list], add.item), 0);
    }
    for (size_t i = 0; i < lists.size(); ++i) {
      EXPECT_EQ(checked_items(lists[i]), run.expected[i]) << "list " << i;
    }
  }
}

// Many additions to several lists, null arguments among them, against a model
// that keeps each list's items newest first.
TEST_F(ListTest, MatchesModelOverRandomAdditions) {
  constexpr int list_count = 5;
  constexpr int additions = 4000;
  std::vector<dll_list *> lists;
  std::vector<items> model(list_count);
  for (int i = 0; i < list_count; ++i) {
    lists.push_back(new_list());
    ASSERT_NE(lists.back(), nullptr);
  }
  std::vector<int> pool(16);
  std::mt19937 random(20261221); // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable on purpose
  std::uniform_int_distribution<int> pick_list(-1, list_count - 1); // -1: null list
  std::uniform_int_distribution<int> pick_item(-1, 15);             // -1: null item

  for (int step = 0; step < additions; ++step) {
    const int which_list = pick_list(random);
    const int which_item = pick_item(random);
    dll_list *list = which_list < 0 ? nullptr : lists[static_cast<size_t>(which_list)];
    void *item = which_item < 0 ? nullptr : &pool[static_cast<size_t>(which_item)];
    const bool accepted = list != nullptr && item != nullptr;

    ASSERT_EQ(add_data_to_dll(list, item), accepted ? 0 : -1) << "step " << step;
    if (accepted) {
      auto &expected = model[static_cast<size_t>(which_list)];
      expected.insert(expected.begin(), item);
    }
    if (list != nullptr) {
      ASSERT_EQ(checked_items(list), model[static_cast<size_t>(which_list)]) << "step " << step;
    }
  }
  for (int i = 0; i < list_count; ++i) {
    EXPECT_EQ(checked_items(lists[static_cast<size_t>(i)]), model[static_cast<size_t>(i)]);
  }
}

// Calls of calloc in order: the handle, then one node for each of a, b, c.
// Failing each in turn: no crash, a null handle or a refused addition, and
// the list holds exactly the items that were accepted.
TEST_F(ListTest, EachAllocationFailureIsReportedAndLeavesTheListWhole) {
  struct {
    long failing_call;
    bool has_list;
    int results[3];
    items expected;
  } const cases[] = {
      {1, false, {-1, -1, -1}, {}},
      {2, true, {-1, 0, 0}, {c, b}},
      {3, true, {0, -1, 0}, {c, a}},
      {4, true, {0, 0, -1}, {b, a}},
  };
  for (const auto &run : cases) {
    SCOPED_TRACE(testing::Message() << "calloc call " << run.failing_call << " fails");
    failing_calloc_arm(run.failing_call);
    dll_list *list = new_list();
    EXPECT_EQ(list != nullptr, run.has_list);
    int results[3] = {};
    int position = 0;
    for (void *item : {a, b, c}) {
      results[position++] = add_data_to_dll(list, item);
    }
    failing_calloc_arm(0);
    EXPECT_EQ(std::vector<int>(results, results + 3),
              std::vector<int>(run.results, run.results + 3));
    if (list != nullptr) {
      EXPECT_EQ(checked_items(list), run.expected);
    }
  }
}

} // namespace
