// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// Linked into the Windows builds' GoogleTest programs (tests/platform/PE.cmake).
//
// On Windows, GoogleTest starts a thread of its own the first time a thread
// of the program uses a per-thread value of GoogleTest's (SCOPED_TRACE, a
// failed assertion): a watcher that frees that thread's values when it ends.
// A test that traces and passes at once can end the process while that
// thread is still starting. Windows takes that in its stride; 32-bit wine
// does not: ending a process signals each of its threads, and a thread that
// has not yet set up its signal handling dies of the signal, taking wine
// with it (SIGSEGV, status 139, after the program printed its result).
//
// So, before the first test, each program starts the watcher of its main
// thread and waits until every thread that this started has begun to run:
// the C runtime calls thread_attached below in each new thread, once wine
// has set it up.

#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

namespace {

volatile LONG threads_attached = 0;

void NTAPI thread_attached(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
  if (reason == DLL_THREAD_ATTACH) {
    InterlockedIncrement(&threads_attached);
  }
}

// The threads of this process now, or -1 when they cannot be counted.
long threads_of_process() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    return -1;
  }
  const DWORD process = GetCurrentProcessId();
  long count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more != FALSE;
       more = Thread32Next(snapshot, &entry)) {
    count += entry.th32OwnerProcessID == process ? 1 : 0;
  }
  CloseHandle(snapshot);
  return count;
}

class WatcherStarted : public testing::Environment {
public:
  void SetUp() override {
    const long before = threads_of_process();
    const LONG attached_before = threads_attached;
    { SCOPED_TRACE("starts GoogleTest's watcher of this thread"); }
    const long started = threads_of_process() - before;
    // Ten seconds at most: a thread that never attaches leaves the race as
    // it was, rather than the program hanging.
    for (int waited = 0;
         before >= 0 && threads_attached - attached_before < started && waited < 10000; ++waited) {
      Sleep(1);
    }
  }
};

// GoogleTest takes its environments before main; should the allocation
// fail, the program ends before its first test, as it should.
// NOLINTNEXTLINE(cert-err58-cpp)
testing::Environment *const watcher_started = testing::AddGlobalTestEnvironment(new WatcherStarted);

} // namespace

// The C runtime calls the callbacks of the sections .CRT$XLA to .CRT$XLZ in
// each thread as it starts and ends.
extern "C" __attribute__((section(".CRT$XLN"), used)) void(NTAPI *const nodechain_thread_attached)(
    PVOID, DWORD, PVOID) = thread_attached;
