#include "endian.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  std::puts(machine_endianness_type() != 0 ? "Little endian machine" : "Bit endian machine");
  // The answer must reach its destination; a full or closed stdout is a failure.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
    return EXIT_SUCCESS;
  }
  std::fprintf(stderr, "endian_probe: write error: %s\n", std::strerror(errno));
  return EXIT_FAILURE;
}
