// Identifiers of the program's resources (the icon is named in
// platform/forms.h, as every form takes it).
#pragma once

// The Open button's picture and its greyed twin, 32x16 in 16 colours.
#define IDB_OPENGLYPH 100
