# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The build on a target whose programs are WebAssembly modules: WASI
# (cmake/cross-wasm32-wasi.cmake) and Emscripten (its own toolchain file,
# through cmake/cross-wasm32-emscripten.cmake); chosen by
# cmake/BuildFlags.cmake, which includes it before it checks the compiler's
# flags. It defines what cmake/platform/ELF.cmake defines (the list there),
# with WebAssembly's bodies. A module is linked whole, with no loader to
# bind it lazily or to harden: nothing of RELRO, -z or a PLT applies.
#   WASI has no shared libraries (the library is libnodechain.a alone, and
#   person_db_shared is not built).
#   Emscripten has: a side module, libnodechain.so, that a main module
#   loads when it starts. Each program is also linked a second time as a
#   web page (nodechain_emscripten_page).

# Flags of the ELF targets that WebAssembly goes without: the ELF linker's
# option; the stack protector and stack-clash protection, as the return
# addresses and the call stack are the engine's, out of reach of the
# program's memory (and wasi-libc has no __stack_chk_guard).
set(nodechain_platform_not_wanted LINKER:--no-copy-dt-needed-entries -fstack-protector-strong
  -fstack-clash-protection)
# A WASI module is linked whole and loaded at no address to randomise: its
# code is not position-independent (clang takes -pie for it, and drops it).
if(NOT EMSCRIPTEN)
  unset(CMAKE_POSITION_INDEPENDENT_CODE)
endif()
# A module is given nothing to load beside it: no preloading.
set(nodechain_platform_loads_modules OFF)
# A side module takes the C library from the main module that loads it.
set(nodechain_platform_no_undefined "")
set(nodechain_platform_development_files "")
set(nodechain_platform_test_fixture "")

if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  # Programs are .wasm modules, linked statically: WASI has no shared
  # libraries (CMake 3.31's platform file would let a library be one).
  set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
  set(CMAKE_EXECUTABLE_SUFFIX .wasm)
  # A program is linked from its objects by clang and wasm-ld alone. Given
  # an optimisation level at link time, clang also runs binaryen's wasm-opt
  # on the module where one is on PATH, which drops the function names; so
  # the link line takes the link flags (with the target and root CMake
  # adds), not the compile flags.
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINK_EXECUTABLE
      "<CMAKE_${lang}_COMPILER> <CMAKE_${lang}_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
  endforeach()
endif()
if(EMSCRIPTEN)
  # Emscripten's platform file says it has no shared libraries, as a plain
  # build has none; a side module is one (nodechain_platform_shared_library).
  set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS TRUE)
  set(CMAKE_SHARED_LIBRARY_SUFFIX .so)
  foreach(lang C CXX)
    set(CMAKE_SHARED_LIBRARY_CREATE_${lang}_FLAGS -sSIDE_MODULE=1)
  endforeach()
  # Every program is built for node only, which it reads its module with
  # (node 18 and later have a fetch() that cannot read a file path, which
  # Emscripten's loader would call otherwise), compiled synchronously; the
  # runtime exits with main, flushing stdio.
  set(nodechain_emscripten_test_flags -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
  # The deliverables use the host's files through node (NODERAWFS), so that
  # a write error of stdout reaches the program, also where the program
  # opens no file itself, which would otherwise write through console.log.
  # The tests keep Emscripten's own file system, whose dup2 GoogleTest's
  # capture of stdout needs.
  set(nodechain_emscripten_program_flags ${nodechain_emscripten_test_flags} -sNODERAWFS=1 -sFORCE_FILESYSTEM=1)
endif()

function(nodechain_platform_deliverable_link target)
  get_target_property(type ${target} TYPE)
  if(EMSCRIPTEN AND type STREQUAL "EXECUTABLE")
    set(flags ${nodechain_emscripten_program_flags})
    # A main module where Emscripten compiles it asynchronously only
    # (nodechain_platform_link_at_first_call).
    get_target_property(async ${target} NODECHAIN_ASYNC_COMPILATION)
    if(async)
      list(REMOVE_ITEM flags -sWASM_ASYNC_COMPILATION=0)
    endif()
    target_link_options(${target} PRIVATE ${flags})
    nodechain_emscripten_page(${target})
  endif()
endfunction()

# Emscripten: TARGET's web page, a second link of its objects, for the
# browser: TARGET_page, in the directory of pages, is TARGET.page.js beside
# TARGET.page.wasm, which TARGET.html loads (cmake/page.html.in); the page
# runs the program once and shows what it writes (cmake/page.js). Its own
# names: the node program's TARGET.js cannot share a directory with a
# page's script of the same name, and the installed pages go beside the
# programs. A main module gets the page's loader (people/, with
# nodechain_platform_link_at_first_call) and its side module beside it,
# where the page fetches it.
set(nodechain_pages_dir ${PROJECT_BINARY_DIR}/pages)
# For the browser (its fetch() reads the module), the runtime exiting with
# main, flushing stdio; what the program writes goes to the page.
set(nodechain_emscripten_page_flags -sENVIRONMENT=web -sEXIT_RUNTIME=1)
set(nodechain_emscripten_page_pre_js ${PROJECT_SOURCE_DIR}/cmake/page.js)
function(nodechain_emscripten_page target)
  set(page ${target}_page)
  # The program's own objects, compiled once, and the libraries it links
  # (given before nodechain_deliverable, which calls this).
  add_executable(${page} $<TARGET_OBJECTS:${target}>)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(libraries)
    target_link_libraries(${page} PRIVATE ${libraries})
  endif()
  set_target_properties(${page} PROPERTIES OUTPUT_NAME ${target}.page LINKER_LANGUAGE CXX
    RUNTIME_OUTPUT_DIRECTORY ${nodechain_pages_dir})
  set(pre_js ${nodechain_emscripten_page_pre_js})
  set(flags ${nodechain_emscripten_page_flags})
  get_target_property(library ${target} NODECHAIN_SIDE_MODULE)
  if(library)
    get_target_property(loader ${target} NODECHAIN_PAGE_LOADER)
    list(APPEND pre_js ${loader})
    list(APPEND flags -sMAIN_MODULE=1)
    add_custom_command(TARGET ${page} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${library}> $<TARGET_FILE_DIR:${page}>
      VERBATIM)
  endif()
  foreach(file IN LISTS pre_js)
    list(APPEND flags "SHELL:--pre-js ${file}")
  endforeach()
  target_link_options(${page} PRIVATE ${flags})
  set_property(TARGET ${page} APPEND PROPERTY LINK_DEPENDS ${pre_js})
  # The page itself, written where the page's script is.
  set(NODECHAIN_PROGRAM ${target})
  set(NODECHAIN_PAGE_SCRIPT ${target}.page.js)
  set(template ${PROJECT_SOURCE_DIR}/cmake/page.html.in)
  file(READ ${template} html)
  string(CONFIGURE "${html}" html @ONLY)
  file(GENERATE OUTPUT $<TARGET_FILE_DIR:${page}>/${target}.html CONTENT "${html}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
endfunction()
function(nodechain_platform_test_link target)
  get_target_property(type ${target} TYPE)
  if(EMSCRIPTEN AND type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE ${nodechain_emscripten_test_flags})
  endif()
endfunction()

# WASI: the archive, nothing to do. Emscripten: a side module, named
# libnodechain.so without a version (the main module records the name it
# was linked with, and Emscripten's loader reads that one file).
function(nodechain_platform_shared_library target)
  get_target_property(type ${target} TYPE)
  if(EMSCRIPTEN AND type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${target} PROPERTIES VERSION "" SOVERSION "" NO_SONAME ON)
  endif()
endfunction()

# Emscripten: TARGET is a main module that loads LIBRARY, a side module,
# when it starts, before main; FAILURE_SOURCE is not used: Emscripten's
# loader would end in a JavaScript stack trace or fail at the first call,
# so load_libraries.js runs first, finds the library and checks its
# functions, and says what is missing as the Linux loader does.
function(nodechain_platform_link_at_first_call target library failure_source)
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "${CMAKE_SYSTEM_NAME} has no shared libraries for ${target} to take its calls from")
  endif()
  # The functions the program takes from the library.
  set(functions ${nodechain_functions})
  list(TRANSFORM functions REPLACE "(.+)" "\"\\1\"")
  list(JOIN functions ", " NODECHAIN_FUNCTIONS)
  get_target_property(NODECHAIN_PROGRAM ${target} NAME)
  set(NODECHAIN_LIBRARY lib${library}.so)
  set(loader ${CMAKE_CURRENT_BINARY_DIR}/${target}_load_libraries.js)
  configure_file(${PROJECT_SOURCE_DIR}/people/load_libraries.js.in ${loader} @ONLY)
  # The same for its page, which fetches the library (nodechain_emscripten_page).
  set(page_loader ${CMAKE_CURRENT_BINARY_DIR}/${target}_page_load_libraries.js)
  configure_file(${PROJECT_SOURCE_DIR}/people/load_libraries_page.js.in ${page_loader} @ONLY)
  set_target_properties(${target} PROPERTIES NODECHAIN_SIDE_MODULE ${library} NODECHAIN_PAGE_LOADER ${page_loader})
  target_link_libraries(${target} PRIVATE ${library})
  # Emscripten 3.1.6 needs synchronous compilation to read the main module
  # under node without fetch(); newer ones read it without, and refuse it
  # in a main module (dynamic linking compiles asynchronously there): the
  # compiler says which it is.
  include(CheckCSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -sMAIN_MODULE=2 -sWASM_ASYNC_COMPILATION=0)
  set(CMAKE_REQUIRED_QUIET ON)
  check_c_source_compiles("int main(void) { return 0; }" NODECHAIN_EMSCRIPTEN_SYNC_MAIN_MODULE)
  if(NOT NODECHAIN_EMSCRIPTEN_SYNC_MAIN_MODULE)
    set_target_properties(${target} PROPERTIES NODECHAIN_ASYNC_COMPILATION ON)
  endif()
  # The whole C library is the main module's, for the side module to take
  # what it needs, as from a shared libc: a main module with only what the
  # library now uses (-sMAIN_MODULE=2) fails to load another build of it,
  # or a stand-in, that uses more (newer Emscriptens refuse it outright).
  target_link_options(${target} PRIVATE -sMAIN_MODULE=1 "SHELL:--pre-js ${loader}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${loader})
endfunction()

# The side module's file name is what the main module looks for.
function(nodechain_platform_stand_in target dir)
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "${CMAKE_SYSTEM_NAME} has no shared libraries to stand in for")
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME nodechain LIBRARY_OUTPUT_DIRECTORY ${dir} NO_SONAME ON)
endfunction()

# The programs' files, into the directory of programs: under Emscripten,
# each program's module beside its JavaScript file, which reads it from
# there, and its page with its files (nodechain_emscripten_page).
function(nodechain_platform_install_programs component)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(EMSCRIPTEN)
    foreach(program IN LISTS ARGN)
      set(page ${program}_page)
      install(TARGETS ${page} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
      foreach(target ${program} ${page})
        install(FILES $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.wasm
          DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
      endforeach()
      # The page, and the side module it fetches from beside it.
      install(FILES $<TARGET_FILE_DIR:${page}>/${program}.html DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT ${component})
      get_target_property(library ${program} NODECHAIN_SIDE_MODULE)
      if(library)
        install(FILES $<TARGET_FILE:${library}> DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
      endif()
    endforeach()
  endif()
endfunction()
