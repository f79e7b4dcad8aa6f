// The globals of the main form's module that outlive a conversion run.
#pragma once
#include <string>

// The folder of the running program, recorded by every run that gets as far
// as logging in; the Open dialog's initial folder. Empty until then.
extern std::string ProgramDir;

// Releases the module's globals at shut-down, in order: the program
// directory; the target book, root account and session object; the texts of
// the contact record.
void ReleaseModuleGlobals();
