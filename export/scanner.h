// The line scanner: cuts one contact line into the record's slots by position.
#pragma once
#include <string>

#include "export/contact.h"

// Fills slots 0 to 75 (slot 55 only when dirServer is set) from the line's
// values in their order and consumes the line from the front; what is left
// is the part the scan did not read. Slots whose value is empty, unquoted or
// missing are not touched.
void ScanContactLine(std::string& line, fieldtyp& record, bool dirServer);
