// The contact record: one contact of the export, cut into its values.
#pragma once
#include <array>
#include <string>

constexpr int kSlotCount = 87;

// 87 text slots, addressed from 0 (export/columns.h names them). The scanner
// fills at most slots 0 to 75.
using fieldtyp = std::array<std::string, kSlotCount>;

// Empties every slot.
void EmptyRecord(fieldtyp& record);
