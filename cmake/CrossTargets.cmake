# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# nodechain_read_cross_targets(TABLE): reads the table of cross targets
# (cmake/cross-targets.txt) and sets, in the caller's scope,
#   nodechain_cross_architectures      the architectures, in the table's order;
#   nodechain_cross_<arch>_triplet     the GNU triplet of each;
#   nodechain_cross_<arch>_emulator    the qemu-user program of each.
# A row that is not "architecture triplet qemu-program", or an architecture
# in two rows, is an error.
function(nodechain_read_cross_targets table)
  file(STRINGS "${table}" lines)
  set(architectures "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#.*)?$")
      continue()
    endif()
    if(NOT line MATCHES "^([a-z0-9]+)[ \t]+([a-z0-9_]+-linux-gnu[a-z0-9]*)[ \t]+(qemu-[a-z0-9]+)[ \t]*$")
      message(FATAL_ERROR "${table}: not a row of architecture, triplet and qemu-user program: \"${line}\"")
    endif()
    set(arch ${CMAKE_MATCH_1})
    set(nodechain_cross_${arch}_triplet ${CMAKE_MATCH_2} PARENT_SCOPE)
    set(nodechain_cross_${arch}_emulator ${CMAKE_MATCH_3} PARENT_SCOPE)
    if(arch IN_LIST architectures)
      message(FATAL_ERROR "${table}: ${arch} has two rows")
    endif()
    list(APPEND architectures ${arch})
  endforeach()
  if(NOT architectures)
    message(FATAL_ERROR "${table}: no targets")
  endif()
  set(nodechain_cross_architectures ${architectures} PARENT_SCOPE)
endfunction()
