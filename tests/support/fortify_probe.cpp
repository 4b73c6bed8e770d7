// Built with the deliverables' compiler and flags, never linked: its calls
// show whether they fortify printf and fprintf (__printf_chk, __fprintf_chk),
// so the checks expect that of the programs only where it is really so.
#include <cstdio>

int nodechain_fortify_probe(const char *text, int number) {
  return std::printf("%s %d\n", text, number) + std::fprintf(stderr, "%s %d\n", text, number);
}
