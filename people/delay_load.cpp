// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// person_db_shared on Windows takes its list calls from a delay-loaded
// libnodechain DLL: the DLL is loaded, and each function looked up, at its
// first call, by the delay-load helper. Its two hooks are here.
//
// Where the DLL comes from. Left to itself the helper loads it with
// LoadLibraryA and its bare name, whose search takes the current directory
// and every entry of PATH, relative ones included: a DLL planted in the
// directory a user starts the program from would run in their process.
// The notify hook loads it first, by full path, from the places a user puts
// it and nowhere else: beside the program, then each absolute directory of
// PATH, in order. The DLL's own imports come from its directory and the
// system's. When it is in none of them the program says so and exits with
// status 127, as the loader does on Linux; the helper's own search never
// runs.
//
// The failure hook: a DLL that lacks one of the functions would make the
// helper raise an exception (0xC06D007E) that ends the program as a crash;
// the hook says so in one line on stderr instead, and exits with 127. The
// first list call comes before any output, so stdout stays empty.
#include <windows.h>

#include <delayimp.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#ifndef PROGRAM_NAME
#define PROGRAM_NAME "person_db_shared"
#endif

namespace {

// Room for the longest value of an environment variable (32767 characters)
// or path of a module, with its terminator; and for such a directory with
// a DLL's name after it.
constexpr DWORD path_room = 32768;
wchar_t directories[path_room];
wchar_t candidate[path_room + MAX_PATH];

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A path that names the same directory whatever the current directory and
// drive: a drive and its root (C:\dir), or a UNC name (\\server\share,
// \\?\C:\dir). Not C:dir, which is relative to that drive's current
// directory, nor \dir, which is on the current drive.
bool is_absolute(const wchar_t *dir, size_t length) {
  const bool drive = length >= 3 &&
                     ((dir[0] >= L'A' && dir[0] <= L'Z') || (dir[0] >= L'a' && dir[0] <= L'z')) &&
                     dir[1] == L':' && is_separator(dir[2]);
  return drive || (length >= 2 && is_separator(dir[0]) && is_separator(dir[1]));
}

// DLL loaded from the absolute directory DIR (LENGTH characters) by its full
// path, or null. Its own imports are taken from its directory and the
// system's only.
HMODULE load_from(const wchar_t *dir, size_t length, const wchar_t *dll) {
  const size_t name_length = wcslen(dll);
  if (!is_absolute(dir, length) ||
      length + 1 + name_length >= sizeof candidate / sizeof candidate[0]) {
    return nullptr;
  }
  wmemcpy(candidate, dir, length);
  size_t end = length;
  if (!is_separator(candidate[end - 1])) {
    candidate[end++] = L'\\';
  }
  wmemcpy(candidate + end, dll, name_length + 1);
  // A full path for the loader has backslashes only.
  for (wchar_t *c = candidate; *c != L'\0'; ++c) {
    if (*c == L'/') {
      *c = L'\\';
    }
  }
  return LoadLibraryExW(candidate, nullptr,
                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE find_library(const char *dll_name) {
  wchar_t dll[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, dll_name, -1, dll, MAX_PATH) == 0) {
    return nullptr;
  }
  // Beside the program: the directory of its own file.
  const DWORD length = GetModuleFileNameW(nullptr, directories, path_room);
  if (length > 0 && length < path_room) {
    const wchar_t *file_name = wcsrchr(directories, L'\\');
    if (file_name != nullptr) {
      HMODULE library = load_from(directories, static_cast<size_t>(file_name - directories), dll);
      if (library != nullptr) {
        return library;
      }
    }
  }
  // Then PATH's directories, each entry ended by ';' or the end; an empty or
  // relative entry is passed over.
  const DWORD path_length = GetEnvironmentVariableW(L"PATH", directories, path_room);
  if (path_length == 0 || path_length >= path_room) {
    return nullptr;
  }
  for (const wchar_t *entry = directories; *entry != L'\0';) {
    const wchar_t *end = wcschr(entry, L';');
    const size_t entry_length = end != nullptr ? static_cast<size_t>(end - entry) : wcslen(entry);
    HMODULE library = load_from(entry, entry_length, dll);
    if (library != nullptr) {
      return library;
    }
    entry += entry_length;
    if (*entry == L';') {
      ++entry;
    }
  }
  return nullptr;
}

FARPROC WINAPI delay_load_notified(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary) {
    return nullptr;
  }
  HMODULE library = find_library(info->szDll);
  if (library == nullptr) {
    fprintf(stderr, PROGRAM_NAME ": cannot load %s\n", info->szDll);
    exit(127);
  }
  // The helper takes the module it is given here as the DLL it loads.
  return reinterpret_cast<FARPROC>(library); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

FARPROC WINAPI delay_load_failed(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliFailGetProc) {
    return nullptr;
  }
  if (info->dlp.fImportByName != FALSE) {
    fprintf(stderr, PROGRAM_NAME ": %s has no function %s\n", info->szDll, info->dlp.szProcName);
  } else {
    fprintf(stderr, PROGRAM_NAME ": %s has no function number %lu\n", info->szDll,
            static_cast<unsigned long>(info->dlp.dwOrdinal));
  }
  exit(127);
}

} // namespace

// The helper calls the hooks of these names (delayimp.h).
PfnDliHook __pfnDliNotifyHook2 = delay_load_notified; // NOLINT(bugprone-reserved-identifier)
PfnDliHook __pfnDliFailureHook2 = delay_load_failed;  // NOLINT(bugprone-reserved-identifier)
