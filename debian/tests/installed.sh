# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Conditions on the installed packages, shared by the tests in debian/tests;
# source it after tests/checks.sh. Each fails when a tool it reads fails.

# installed_by PACKAGE FILE: FILE is a file that PACKAGE installed. dpkg
# records the paths it unpacked, under /usr, while FILE may be reached
# through a link (/bin or /lib to their /usr directories, libnodechain.so.1
# to the file it names); so FILE is resolved first.
installed_by() {
  local path owner
  path=$(realpath -e "$2") || return 1
  owner=$(dpkg-query -S "$path" 2>/dev/null) || return 1
  [[ ${owner%%:*} == "$1" ]]
}

# on_path_from PACKAGE NAME: the program NAME, as PATH finds it, is a file
# that PACKAGE installed.
on_path_from() {
  local path
  path=$(command -v "$2") || return 1
  installed_by "$1" "$path"
}

# needed FILE: the libraries FILE needs (its NEEDED entries), one a line;
# none for a file with no dynamic section. It fails on a file readelf cannot
# read, whose complaint the caller's verdict replaces.
needed() {
  local dynamic
  dynamic=$("$READELF" -d -W "$1" 2>/dev/null) || return 1
  sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$dynamic"
}

# needs FILE LIBRARY: LIBRARY is among the libraries FILE needs.
needs() {
  local list
  list=$(needed "$1") || return 1
  grep -qxF -- "$2" <<<"$list"
}

# needs_none FILE PATTERN: FILE needs no library whose name matches PATTERN.
needs_none() {
  local list
  list=$(needed "$1") || return 1
  ! grep -qE -- "$2" <<<"$list"
}

# needed_list FILE: the libraries FILE needs, on one line, for a label.
needed_list() {
  local list
  if list=$(needed "$1"); then echo "${list//$'\n'/ }"; else echo "readelf cannot read $1"; fi
}

# loads_from PACKAGE PROGRAM LIBRARY: the loader, asked through ldd, finds
# the library LIBRARY of PROGRAM in a file that PACKAGE installed. ldd fails
# on a program that is not dynamic, and so does this.
loads_from() {
  local listing path
  listing=$(ldd "$2" 2>/dev/null) || return 1
  path=$(sed -n "s|^[[:space:]]*${3//./\\.} => \(/.*\) (0x[0-9a-f]*)$|\1|p" <<<"$listing")
  [[ -n $path ]] && installed_by "$1" "$path"
}
