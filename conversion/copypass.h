// The copy pass: the export copied byte for byte into the scratch file, less
// every CR and LF that stands inside double quotes, so that each contact
// occupies one line.
#pragma once
#include "platform/bytefile.h"

// Copies from the read position of `from` to its end into `to`. Stops early
// when either file fails; the failure is then left pending.
void CopyDroppingQuotedLineBreaks(platform::ByteFile& from, platform::ByteFile& to);
