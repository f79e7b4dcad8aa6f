#include "conversion/copypass.h"

void CopyDroppingQuotedLineBreaks(platform::ByteFile& from, platform::ByteFile& to) {
  (void)from; (void)to;  // TODO
}
