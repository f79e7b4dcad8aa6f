/*
 * Releases the state kept between runs at shut-down; swapping each string with an empty one frees
 * its storage.
 */
#include "conversion/programstate.h"

void ProgramState::Release() {
  std::string().swap(ProgramDir);
  session.Release();
  for (std::string& slot : fieldrec) std::string().swap(slot);
}
