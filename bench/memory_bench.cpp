// The peak memory of reading one export as a run reads it, less the window
// and the mail client: the copy pass into the scratch file, then the import
// loop over it, each contact scanned and counted, and the run's report.
// Prints the peak resident memory of the process (bytes), the contacts, and
// the joined lines of the scratch file with the bytes the copy pass kept
// them in.
//
//   memory-bench EXPORT SCRATCH
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "conversion/copypass.h"
#include "conversion/importloop.h"
#include "conversion/lossreport.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: memory-bench EXPORT SCRATCH\n");
    return 2;
  }
  platform::ByteFile from, to;
  from.Reset(argv[1]);
  to.Rewrite(argv[2]);
  if (platform::IOResult() != 0) {
    std::fprintf(stderr, "memory-bench: cannot open %s or create %s\n", argv[1], argv[2]);
    return 1;
  }
  const CopyPassResult copy = CopyDroppingQuotedLineBreaks(from, to);
  to.Close();
  from.Close();

  struct Counting : ImportSink {
    void Converting(bool) override {}
    bool Post(fieldtyp&) override {
      ++contacts;
      return true;
    }
    long contacts = 0;
  } counting;
  fieldtyp record;
  RunLosses losses(copy);
  bool dirServer = false;
  if (ImportLines(argv[2], copy, record, dirServer, losses, counting) != ImportEnd::kRead) {
    std::fprintf(stderr, "memory-bench: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::string report = losses.Report();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak-memory %lld contacts %ld joined-lines %llu joined-bytes %zu report-bytes %zu\n",
              static_cast<long long>(usage.ru_maxrss) * 1024, counting.contacts,
              static_cast<unsigned long long>(copy.joinedLines.Count()), copy.joinedLines.Bytes(),
              report.size());
  return 0;
}
