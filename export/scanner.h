// The line scanner: cuts one contact line into the record's slots.
#pragma once
#include <string>

#include "export/contact.h"
#include "export/layout.h"

// Reads the line's values in their order (export/linevalues.h) and gives
// each to the slot its column fills in `layout`; consumes the line from the
// front, and what is left is the part the scan did not read. Slots whose
// value is empty or missing are not touched. Read by the names of the
// columns, a bare value is trimmed of spaces at both ends, as the header's
// names are; a quoted one keeps them.
//
// Every value is read, whatever its shape. Answers whether the line is
// damaged: a quote closed one of the values read before its end, or a
// quoted value is still open at the line's end.
bool ScanContactLine(std::string& line, fieldtyp& record, const ExportLayout& layout);

// Whether the line holds any value that is not empty, or spaces and tabs
// alone.
bool HoldsAnyText(const std::string& line, char separator);
