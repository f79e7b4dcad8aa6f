// Times the import loop less its posting: the scratch file read line by line
// as text, the layout taken from the header, and every contact line scanned
// into an emptied record. Prints the seconds and what was read.
//
//   scan-bench SCRATCH
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/ioresult.h"
#include "tests/support/readexport.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scan-bench SCRATCH\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  std::size_t filled = 0;  // keeps the scan's results alive
  fieldtyp record;
  const long contacts =
      ReadContactLines(argv[1], record, [&](const fieldtyp& r) { filled += r[56].size(); });
  if (contacts < 0) {
    std::fprintf(stderr, "scan-bench: cannot open %s\n", argv[1]);
    return 1;
  }
  auto stop = std::chrono::steady_clock::now();
  if (int code = platform::IOResult()) {
    std::fprintf(stderr, "scan-bench: I/O result %d\n", code);
    return 1;
  }
  std::printf("seconds %.6f contacts %ld email-bytes %zu\n",
              std::chrono::duration<double>(stop - start).count(), contacts, filled);
  return 0;
}
