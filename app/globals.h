// The program's state that outlives a conversion run, in one place: the
// program directory, the session objects, the contact record and the flag.
#pragma once
#include "conversion/programstate.h"

extern ProgramState Program;

// Releases the program's state at shut-down, in order: the program
// directory; the target book, root account and session object; the texts of
// the contact record.
void ReleaseModuleGlobals();
