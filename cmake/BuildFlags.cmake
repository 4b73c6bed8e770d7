# Flags shared by the project's targets, as two interface libraries:
#   nodechain_warnings  - the warning set, for every target of the project;
#   nodechain_hardened  - what the shipped programs and library are built with.
# Call nodechain_deliverable(TARGET) on each shipped target.

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)

add_library(nodechain_warnings INTERFACE)
target_compile_options(nodechain_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wsign-conversion
  $<$<BOOL:${NODECHAIN_WARNINGS_AS_ERRORS}>:-Werror>)

add_library(nodechain_hardened INTERFACE)
target_link_libraries(nodechain_hardened INTERFACE nodechain_warnings)
target_compile_options(nodechain_hardened INTERFACE
  -fstack-protector-strong
  # The deliverables use nothing of the C++ runtime.
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>
  # Fortification needs the optimiser; replace whatever the compiler preset.
  $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
target_link_options(nodechain_hardened INTERFACE
  # Only the libraries actually used are recorded as NEEDED.
  LINKER:--as-needed
  LINKER:-z,relro
  LINKER:-z,noexecstack
  # Lazy binding is part of how the shared build works; override any
  # distribution default of -z now.
  LINKER:-z,lazy)

if(NODECHAIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(nodechain_deliverable target)
  target_link_libraries(${target} PRIVATE nodechain_hardened)
  # Link with the C driver: no libstdc++ or libm is put on the link line.
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
endfunction()
