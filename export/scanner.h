// The line scanner: cuts one contact line into the record's slots.
#pragma once
#include <string>

#include "export/contact.h"
#include "export/layout.h"

// Reads the line's values in their order (export/linevalues.h) and gives
// each to the slot its column fills in `layout`; consumes the line from the
// front, and what is left is the part the scan did not read. Slots whose
// value is empty or missing are not touched.
//
// Where a value of an irregular shape ends the reading of the line (a blank
// before an opening quote, text after a closing quote, a quote that never
// closes), that slot and every later slot stay empty.
void ScanContactLine(std::string& line, fieldtyp& record, const ExportLayout& layout);

// The same with Outlook 98's layout, values separated by commas.
void ScanContactLine(std::string& line, fieldtyp& record, bool dirServer);

// Whether the line holds any value that is not empty, or text of a shape
// that ends its reading.
bool HoldsAValue(const std::string& line, char separator);
