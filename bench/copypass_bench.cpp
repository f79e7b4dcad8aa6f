// Times the copy pass over one export: opened with Reset, the scratch file
// created with Rewrite, both closed, as the run does it. Prints the seconds.
//
//   copypass-bench EXPORT SCRATCH
#include <chrono>
#include <cstdio>

#include "conversion/copypass.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: copypass-bench EXPORT SCRATCH\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  platform::ByteFile from, to;
  from.Reset(argv[1]);
  to.Rewrite(argv[2]);
  if (platform::IOResult() != 0) {
    std::fprintf(stderr, "copypass-bench: cannot open %s or create %s\n", argv[1], argv[2]);
    return 1;
  }
  CopyDroppingQuotedLineBreaks(from, to);
  to.Close();
  from.Close();
  auto stop = std::chrono::steady_clock::now();
  if (int code = platform::IOResult()) {
    std::fprintf(stderr, "copypass-bench: I/O result %d\n", code);
    return 1;
  }
  std::printf("seconds %.6f\n", std::chrono::duration<double>(stop - start).count());
  return 0;
}
