// The contact record: one contact of the export, cut into its values.
#pragma once
#include <array>
#include <string>

constexpr int kSlotCount = 87;

// 87 text slots, addressed from 0. The scanner fills at most slots 0 to 75.
using fieldtyp = std::array<std::string, kSlotCount>;

// The one record: emptied before each contact line, filled by the scanner,
// read when the contact is posted.
extern fieldtyp fieldrec;

// Set from each run's header line: the export has the optional
// "Directory Server" column, read into slot 55.
extern bool DirServer;

// Empties every slot.
void EmptyRecord(fieldtyp& record);
