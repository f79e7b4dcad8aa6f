/*
 * Defines the program's one shared state and releases it at shut-down.
 */
#include "app/globals.h"

ProgramState Program;

void ReleaseModuleGlobals() { Program.Release(); }
