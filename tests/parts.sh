# SPDX-FileCopyrightText: 2027 The nodechain developers
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# The hooks that a binary format's parts define, for the shared scripts that
# source them: tests/format/FORMAT.sh for check_binary.sh and, its program
# hooks, for check_program.sh and check_install.sh; tests/install/FORMAT.sh
# for check_install.sh. A name ending in () is a function, any other a
# variable (it may be empty). The shared script checks them as it sources a
# part (part_defines), so that a missing or misspelt hook fails with a FAIL
# line naming it, before anything calls it. docs/testing.md describes each.

# The hooks of tests/format/FORMAT.sh, by the check of check_binary.sh that
# calls them ("any": every check). A part names in binary_without the shared
# checks it has no form of; their hooks it need not define, and check_binary.sh
# refuses to run those checks.
declare -A binary_hooks=(
  [any]="binary_without binary_prepare() binary_read() binary_check() binary_can_fail()"
  [exports]="exported_functions() exports_more()"
  [no-build-path]="judged_file()"
  [stack-protector]="stack_protector_symbols stack_protector_verb stack_protector_has()"
  [fortified]="fortified_names() calls_fortified() probe_fortifies()"
  [stack-probes]="c_symbol() frame_probe()"
  [loader-failures]="library_path library_dir() stand_in_ran()"
  [library-search]="library_path library_dir() copy_program() search_cases() beside_cases() stand_in_ran()"
)
# The program hooks of tests/format/FORMAT.sh: how the format's programs
# write (check_program.sh output; check_install.sh reads program_line_end).
# A part may also define run, which runs a program on the target otherwise
# than on_target does.
program_hooks="program_line_end program_text_stderr program_gone_reader"
# The hooks of tests/install/FORMAT.sh, in the order check_install.sh calls
# them, each with the variables it sets, or a part sets before it returns.
install_hooks=(install_arguments installed_tree installed_more installed_more_consumers pkg_config_more
  installed_last needed_libraries)
declare -A install_sets=(
  [install_arguments]="consumer_flags program_suffix shared_library"
  [installed_tree]="installed_files report_programs report_settings report_how library_settings consumer_cmake_args"
  [pkg_config_more]="pkg_config_options"
)

# part_defines PART HOOK...: PART, sourced, defined each HOOK (NAME() a
# function, NAME a variable); a missing one ends the check with a FAIL line
# naming it.
part_defines() {
  local part=$1 hook missing=()
  shift
  for hook in "$@"; do
    if [[ $hook == *'()' ]]; then
      declare -F "${hook%()}" >/dev/null || missing+=("$hook")
    else
      declare -p "$hook" >/dev/null 2>&1 || missing+=("$hook")
    fi
  done
  ((${#missing[@]} == 0)) || { echo "FAIL $part defines no hook ${missing[*]} (tests/parts.sh)"; exit 1; }
}

# binary_part_hooks: the hooks of every check of check_binary.sh that the
# sourced part's binary_without does not name, one a line.
binary_part_hooks() {
  local check
  for check in "${!binary_hooks[@]}"; do
    # shellcheck disable=SC2154 # the part's, checked first
    [[ " ${binary_without[*]} " == *" $check "* ]] || tr ' ' '\n' <<<"${binary_hooks[$check]}"
  done | sort -u
}
# binary_part_defines PART: PART defines them.
binary_part_defines() {
  local hooks
  part_defines "$1" binary_without
  mapfile -t hooks < <(binary_part_hooks)
  part_defines "$1" "${hooks[@]}"
}

# program_part_defines PART: the program hooks.
program_part_defines() {
  local hooks
  read -ra hooks <<<"$program_hooks"
  part_defines "$1" "${hooks[@]}"
}

# install_part_defines PART: the functions of an install part.
install_part_defines() { part_defines "$1" "${install_hooks[@]/%/()}"; }
# install_part_sets PART HOOK: the variables that PART's HOOK sets are set.
install_part_sets() {
  local hooks
  read -ra hooks <<<"${install_sets[$2]:-}"
  part_defines "$1 ($2)" "${hooks[@]}"
}
