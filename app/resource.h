// Identifiers of the program's resources.
#pragma once

// The icon of the program and of its window (cardferry.rc names it so).
#define CARDFERRY_ICON_NAME "MAINICON"

// The Open button's picture and its greyed twin, 32x16 in 16 colours.
#define IDB_OPENGLYPH 100
