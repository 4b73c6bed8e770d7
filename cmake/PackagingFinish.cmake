# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packages it made, for what
# CPack of CMake 3.25 cannot be told to do. The packages concerned are
# unpacked, their control files changed, and packed again by dpkg-deb with
# the same files:
#  - CPACK_NODECHAIN_MULTIARCH_SAME: "Multi-Arch: same" after the
#    Architecture field (CPack has no setting for the field);
#  - CPACK_NODECHAIN_LDCONFIG_TRIGGER: CPack's postinst and postrm, which do
#    nothing but run ldconfig, are left out; the package's triggers file
#    (activate-noawait ldconfig) has libc-bin run it instead, as Debian
#    wants (lintian: lacks-ldconfig-trigger, maintscript-calls-ldconfig).

find_program(dpkg_deb dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${dpkg_deb} --field ${deb} Package
    OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # list(FIND), not IN_LIST: cpack runs this script without that policy.
  list(FIND CPACK_NODECHAIN_MULTIARCH_SAME "${package}" multiarch_same)
  list(FIND CPACK_NODECHAIN_LDCONFIG_TRIGGER "${package}" ldconfig_trigger)
  if(multiarch_same EQUAL -1 AND ldconfig_trigger EQUAL -1)
    continue()
  endif()
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${dpkg_deb} --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)

  if(NOT multiarch_same EQUAL -1)
    file(READ ${tree}/DEBIAN/control control)
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: same\n" changed "${control}")
    if(changed STREQUAL control)
      message(FATAL_ERROR "${deb}: no Architecture field to put Multi-Arch after")
    endif()
    file(WRITE ${tree}/DEBIAN/control "${changed}")
  endif()

  if(NOT ldconfig_trigger EQUAL -1)
    if(NOT EXISTS ${tree}/DEBIAN/triggers)
      message(FATAL_ERROR "${deb}: no triggers file")
    endif()
    foreach(script postinst postrm)
      if(EXISTS ${tree}/DEBIAN/${script})
        # Only what CPack writes may go: a call of ldconfig and nothing else.
        file(STRINGS ${tree}/DEBIAN/${script} lines)
        list(FILTER lines EXCLUDE REGEX "^(#!/bin/sh|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|[\t ]*ldconfig|fi|)$")
        if(lines)
          message(FATAL_ERROR "${deb}: ${script} does more than run ldconfig: ${lines}")
        endif()
        file(REMOVE ${tree}/DEBIAN/${script})
      endif()
    endforeach()
  endif()

  execute_process(COMMAND ${dpkg_deb} --root-owner-group -Z${CPACK_DEBIAN_COMPRESSION_TYPE} --build ${tree} ${deb}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
