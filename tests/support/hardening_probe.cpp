// Built with the deliverables' compiler and flags, never linked. What it
// contains shows what those flags really give, so the checks expect it of
// the programs only where it is so:
//  - calls of __printf_chk and __fprintf_chk: the printf family fortified;
//  - a frame of many pages, probed page by page: stack-clash protection
//    (no deliverable has a frame of even one page, so none needs probes).
#include <cstdio>

extern "C" int nodechain_fortify_probe(const char *text, int number) {
  return std::printf("%s %d\n", text, number) + std::fprintf(stderr, "%s %d\n", text, number);
}

extern "C" int nodechain_big_frame_probe(int index) {
  volatile char buffer[64 * 1024];
  buffer[index] = 1;
  return buffer[0];
}
