// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// Cost of adding items at the front of a list: add_data_to_dll compiled in and
// through libnodechain, against the floor (one calloc per item and the link
// stores) and the containers a user would pick instead.
//
//   add_bench [benchmark flags]     times every method; one line each
//   add_bench --count METHOD N      one fill of N items, for callgrind
//                                   (--toggle-collect=measured_fill)
#include <nodechain/dll.h>

#include <benchmark/benchmark.h>
#include <sys/queue.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <vector>

// The very objects of person_db, with their two functions renamed by the
// build so that they sit beside libnodechain's in one program.
extern "C" dll_list *compiled_in_get_new_dll(void);
extern "C" int32_t compiled_in_add_data_to_dll(dll_list *list, void *data);

namespace {

int item; // every method adds this one pointer

void release_dll(void *container) {
  auto *list = static_cast<dll_list *>(container);
  for (dll_node *node = list->head; node != nullptr;) {
    dll_node *next = node->next;
    std::free(node);
    node = next;
  }
  std::free(list);
}

void *fill_compiled_in(size_t count) {
  dll_list *list = compiled_in_get_new_dll();
  for (size_t i = 0; i < count; ++i) {
    compiled_in_add_data_to_dll(list, &item);
  }
  return list;
}

void *fill_shared(size_t count) {
  dll_list *list = get_new_dll();
  for (size_t i = 0; i < count; ++i) {
    add_data_to_dll(list, &item);
  }
  return list;
}

// What any front addition must do: one zero-filled node, then the stores.
void *fill_floor(size_t count) {
  auto *list = static_cast<dll_list *>(std::calloc(1, sizeof(dll_list)));
  for (size_t i = 0; i < count; ++i) {
    auto *node = static_cast<dll_node *>(std::calloc(1, sizeof(dll_node)));
    node->data = &item;
    node->next = list->head;
    if (list->head != nullptr) {
      list->head->prev = node;
    }
    list->head = node;
  }
  return list;
}

void *fill_std_list(size_t count) {
  auto *list = new std::list<void *>;
  for (size_t i = 0; i < count; ++i) {
    list->push_front(&item);
  }
  return list;
}

void release_std_list(void *container) { delete static_cast<std::list<void *> *>(container); }

struct queue_node {
  void *data;
  LIST_ENTRY(queue_node) link;
};
LIST_HEAD(queue_head, queue_node);

void *fill_sys_queue(size_t count) {
  auto *head = static_cast<queue_head *>(std::calloc(1, sizeof(queue_head)));
  LIST_INIT(head);
  for (size_t i = 0; i < count; ++i) {
    auto *node = static_cast<queue_node *>(std::calloc(1, sizeof(queue_node)));
    node->data = &item;
    LIST_INSERT_HEAD(head, node, link);
  }
  return head;
}

void release_sys_queue(void *container) {
  auto *head = static_cast<queue_head *>(container);
  while (!LIST_EMPTY(head)) {
    queue_node *node = LIST_FIRST(head);
    LIST_REMOVE(node, link);
    std::free(node);
  }
  std::free(head);
}

struct add_method {
  const char *name;
  void *(*fill)(size_t count);
  void (*release)(void *container);
};

const add_method methods[] = {
    {"floor", fill_floor, release_dll},
    {"compiled_in", fill_compiled_in, release_dll},
    {"shared", fill_shared, release_dll},
    {"std_list", fill_std_list, release_std_list},
    {"sys_queue", fill_sys_queue, release_sys_queue},
};
const size_t sizes[] = {1000, 100000, 1000000};

const add_method *find_method(const char *name) {
  for (const add_method &method : methods) {
    if (std::strcmp(method.name, name) == 0) {
      return &method;
    }
  }
  return nullptr;
}

// Small fills are batched so that each timed stretch holds about 10^5
// additions and the cost of pausing the clock stays out of the figures.
void bench_additions(benchmark::State &state, const add_method *method, size_t count) {
  const size_t batch = count < 100000 ? 100000 / count : 1;
  std::vector<void *> containers(batch);
  size_t heap_bytes = 0;
  size_t before = mallinfo2().uordblks;
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable is never read
  for (auto _ : state) {
    for (void *&container : containers) {
      container = method->fill(count);
    }
    state.PauseTiming();
    heap_bytes = mallinfo2().uordblks - before;
    for (void *container : containers) {
      method->release(container);
    }
    before = mallinfo2().uordblks;
    state.ResumeTiming();
  }
  const auto items = static_cast<double>(batch * count);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch * count));
  state.counters["heap_bytes_per_item"] = static_cast<double>(heap_bytes) / items;
}

// Whether a run ended early (in an error; from 1.8 on also in a skip), with
// its message: Google Benchmark 1.8
// replaced a run's error_occurred and error_message by skipped and
// skip_message (Debian 12 has 1.7, Debian 13 has 1.9).
template <typename Run> bool run_failed(const Run &run, std::string &message) {
  if constexpr (requires { run.skip_message; }) {
    message = run.skip_message;
    return run.skipped != decltype(run.skipped){};
  } else {
    message = run.error_message;
    return run.error_occurred;
  }
}

// Collects each benchmark's median rate, its spread and its heap use, and
// prints them as one line each for bench/run.sh: the raw console table of
// every repetition is left out.
class summary_reporter : public benchmark::BenchmarkReporter {
public:
  bool ReportContext(const Context & /*context*/) override { return true; }

  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      auto &slot = results_[run.run_name.function_name];
      std::string message;
      if (run_failed(run, message)) {
        std::fprintf(stderr, "add_bench: %s: %s\n", run.run_name.function_name.c_str(),
                     message.c_str());
        failed_ = true;
      } else if (run.run_type == Run::RT_Aggregate) {
        slot[run.aggregate_name] = run.counters;
      } else if (!slot.contains("median")) {
        slot["median"] = run.counters; // no repetitions: the one run stands for all
        slot["mean"] = run.counters;
      }
    }
  }

  // method count ns_per_item cv_of_rate heap_bytes_per_item
  bool print() const {
    std::printf("# method count ns_per_item cv heap_bytes_per_item\n");
    for (const auto &[name, aggregates] : results_) {
      const double rate = counter(aggregates, "median", "items_per_second");
      std::string method_and_count = name;
      std::replace(method_and_count.begin(), method_and_count.end(), '/', ' ');
      std::printf("%s %.4f %.4f %.2f\n", method_and_count.c_str(), rate > 0 ? 1e9 / rate : 0.0,
                  counter(aggregates, "cv", "items_per_second"),
                  counter(aggregates, "mean", "heap_bytes_per_item"));
    }
    return !failed_;
  }

private:
  using by_aggregate = std::map<std::string, benchmark::UserCounters>;

  static double counter(const by_aggregate &by_name, const char *aggregate, const char *name) {
    auto found = by_name.find(aggregate);
    if (found == by_name.end()) {
      return 0;
    }
    auto it = found->second.find(name);
    return it == found->second.end() ? 0 : it->second.value;
  }

  std::map<std::string, by_aggregate> results_;
  bool failed_ = false;
};

// Called through a pointer and never inlined, so callgrind can count exactly
// the fill that is measured.
__attribute__((noinline)) void *measured_fill(const add_method *method, size_t count) {
  return method->fill(count);
}

int count_only(const char *name, const char *count_text) {
  const add_method *method = find_method(name);
  const size_t count = std::strtoul(count_text, nullptr, 10);
  if (method == nullptr || count == 0) {
    std::fprintf(stderr, "add_bench: usage: add_bench --count METHOD N\n");
    return 2;
  }
  // Warm up: lazy binding of the library calls and the allocator's first
  // growth happen outside the measured call.
  method->release(method->fill(1));
  method->release(measured_fill(method, count));
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
    return count_only(argv[2], argv[3]);
  }
  for (const add_method &method : methods) {
    for (size_t count : sizes) {
      const std::string name = std::string(method.name) + "/" + std::to_string(count);
      // At least 0.2 s a repetition, set here: the flag takes "0.2" up to
      // Google Benchmark 1.7 and wants "0.2s" from 1.8 on.
      benchmark::RegisterBenchmark(name.c_str(), bench_additions, &method, count)
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
    }
  }
  // Keep freed memory in the process: otherwise every large fill would pay
  // for fresh pages from the kernel, and the figures would measure page faults.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  summary_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.print() ? 0 : 1;
}
