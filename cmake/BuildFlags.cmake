# Flags of the project's own targets, applied per target so that a parent
# project that embeds the library gets no targets or flags of ours:
#   nodechain_target_warnings(TARGET)  the warning set, for every target;
#   nodechain_deliverable(TARGET)      what the shipped programs and library
#                                      are built and linked with.

include(CheckCSourceCompiles)
include(CheckCompilerFlag)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)

# _FORTIFY_SOURCE=3 needs __builtin_dynamic_object_size; a compiler without it
# gets level 2. glibc fortifies only optimised code, whatever the level; the
# tests find out from a probe object what this compiler and these flags give.
check_c_source_compiles("int main(void) { return (int)__builtin_dynamic_object_size(\"\", 0); }"
  NODECHAIN_HAS_DYNAMIC_OBJECT_SIZE)
if(NODECHAIN_HAS_DYNAMIC_OBJECT_SIZE)
  set(nodechain_fortify_level 3)
else()
  set(nodechain_fortify_level 2)
endif()
# Calls into libnodechain go through the PLT, bound lazily; -fplt undoes a
# -fno-plt among the user's or a distribution's flags.
check_compiler_flag(C -fplt NODECHAIN_HAS_FPLT)

function(nodechain_target_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wsign-conversion
    $<$<BOOL:${NODECHAIN_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()

function(nodechain_deliverable target)
  nodechain_target_warnings(${target})
  target_compile_options(${target} PRIVATE
    -fstack-protector-strong
    $<$<BOOL:${NODECHAIN_HAS_FPLT}>:-fplt>
    # The deliverables use nothing of the C++ runtime.
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>
    # Replaces whatever level the compiler or the flags preset.
    -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${nodechain_fortify_level})
  target_link_options(${target} PRIVATE
    # CMake still puts -lstdc++ -lm on a C++ target's link line; with
    # --as-needed the linker records only the libraries actually used.
    LINKER:--as-needed
    LINKER:-z,relro
    LINKER:-z,noexecstack
    # Lazy binding is part of how the shared build works; override any
    # distribution default of -z now.
    LINKER:-z,lazy)
  # The C driver adds no C++ runtime of its own to the link.
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
endfunction()

if(NODECHAIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
