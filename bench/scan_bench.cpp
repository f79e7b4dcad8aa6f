// Times the import loop less its posting: the scratch file read line by line
// as text, the layout taken from the header, and every contact line scanned
// into an emptied record. Prints the seconds and what was read.
//
//   scan-bench SCRATCH
#include <chrono>
#include <cstdio>
#include <string>

#include "conversion/copypass.h"
#include "conversion/importloop.h"
#include "conversion/lossreport.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scan-bench SCRATCH\n");
    return 2;
  }
  // Counts the contacts and keeps the scan's results alive.
  struct Counting : ImportSink {
    void Converting(bool) override {}
    bool Post(fieldtyp& record) override {
      filled += record[56].size();
      ++contacts;
      return true;
    }
    std::size_t filled = 0;
    long contacts = 0;
  } counting;
  auto start = std::chrono::steady_clock::now();
  fieldtyp record;
  const CopyPassResult copy;  // a scratch file of ANSI text, as the copy pass tells it
  RunLosses losses(copy);
  bool dirServer = false;
  const ImportEnd end = ImportLines(argv[1], copy, record, dirServer, losses, counting);
  auto stop = std::chrono::steady_clock::now();
  if (end != ImportEnd::kRead) {
    std::fprintf(stderr, "scan-bench: cannot %s %s\n",
                 end == ImportEnd::kCannotOpen ? "open" : "read", argv[1]);
    return 1;
  }
  std::printf("seconds %.6f contacts %ld email-bytes %zu\n",
              std::chrono::duration<double>(stop - start).count(), counting.contacts,
              counting.filled);
  return 0;
}
