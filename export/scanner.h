// The line scanner: cuts one contact line into the record's slots by position.
#pragma once
#include <string>

#include "export/contact.h"

// Fills slots 0 to 75 (slot 55 only when dirServer is set) from the line's
// values in their order and consumes the line from the front; what is left
// is the part the scan did not read. Slots whose value is empty, unquoted or
// missing are not touched.
//
// Values are enclosed in double quotes and separated by single commas; a
// doubled quote inside a value stands for one quote. The first character of
// the line is taken for the first value's opening quote without a look.
// A non-empty unquoted value, or a blank before an opening quote, leaves its
// slot and every later slot empty; so does a value without a closing quote,
// and then the text after its opening quote is what is left.
void ScanContactLine(std::string& line, fieldtyp& record, bool dirServer);
