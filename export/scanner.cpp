#include "export/scanner.h"

void ScanContactLine(std::string& line, fieldtyp& record, bool dirServer) {
  (void)line; (void)record; (void)dirServer;  // TODO
}
