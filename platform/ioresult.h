// The pending I/O result of the file layer.
//
// File operations never throw. A failing operation leaves a numeric code
// pending here; a later failure replaces it; IOResult() returns the code and
// clears it, so the caller tests it at the points it chooses.
#pragma once

namespace platform {

// Codes of our own; failures reported by the system keep the system's code.
enum IOCode : int {
  kIONone = 0,
  kIOFileNotFound = 2,
  kIOAccessDenied = 5,
  kIOReadPastEnd = 100,
  kIODiskWrite = 101,
  kIOFileNotOpen = 103,
  kIOInvalidName = 123,
  kIONameTooLong = 206,
};

int IOResult();
void SetIOResult(int code);

}  // namespace platform
