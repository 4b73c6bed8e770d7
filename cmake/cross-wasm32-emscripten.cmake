# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Cross build for WebAssembly with Emscripten (Debian package emscripten),
# for node: each program is a JavaScript file that node runs (PROGRAM.js,
# beside its module PROGRAM.wasm), and ctest runs them under node, as the
# Linux cross builds run theirs under qemu-user. The shared library is a
# side module, libnodechain.so, that person_db_shared loads when it starts
# (cmake/platform/WASM.cmake).
#
#   cmake --toolchain cmake/cross-wasm32-emscripten.cmake
#
# This is Emscripten's own toolchain file, from the emscripten that em-config
# names (Debian's: /usr/share/emscripten).

find_program(NODECHAIN_EM_CONFIG em-config NO_CACHE)
if(NODECHAIN_EM_CONFIG)
  execute_process(COMMAND ${NODECHAIN_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE nodechain_emscripten_root
    OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT EXISTS "${nodechain_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "No Emscripten found (em-config EMSCRIPTEN_ROOT: '${nodechain_emscripten_root}'): "
    "the build needs Debian's package emscripten")
endif()
include(${nodechain_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
set(NODECHAIN_CROSS_TRIPLET wasm32-unknown-emscripten)

# Emscripten's linker runs JavaScript tools under node that need modules
# Debian installs in /usr/share/nodejs (acorn), where Debian's node looks;
# another node (NodeSource's, say) is told where they are.
if(NOT DEFINED CACHE{NODECHAIN_EMSCRIPTEN_NODE_PATH})
  set(nodechain_node_path "")
  find_program(nodechain_node NAMES node nodejs NO_CACHE)
  execute_process(COMMAND ${nodechain_node} -e "require.resolve('acorn')" RESULT_VARIABLE nodechain_acorn
    OUTPUT_QUIET ERROR_QUIET)
  if(NOT nodechain_acorn EQUAL 0 AND EXISTS /usr/share/nodejs/acorn)
    set(nodechain_node_path /usr/share/nodejs)
  endif()
  set(NODECHAIN_EMSCRIPTEN_NODE_PATH "${nodechain_node_path}" CACHE INTERNAL "Where emscripten's tools find acorn")
endif()
if(NODECHAIN_EMSCRIPTEN_NODE_PATH)
  set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=${NODECHAIN_EMSCRIPTEN_NODE_PATH})
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${NODECHAIN_EMSCRIPTEN_NODE_PATH})
endif()
