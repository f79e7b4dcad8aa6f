/*
 * Holds the last failure code until IOResult takes it; setting kIONone changes nothing.
 */
#include "platform/ioresult.h"

namespace platform {
namespace {
int pending = kIONone;
}

int IOResult() {
  int code = pending;
  pending = kIONone;
  return code;
}

void SetIOResult(int code) {
  if (code != kIONone) pending = code;
}

}  // namespace platform
