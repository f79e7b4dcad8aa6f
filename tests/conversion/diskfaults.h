// A disk that fails on demand, for the program's files in this process: the
// program's calls of CreateFileA, ReadFile and WriteFile go through this
// test's own functions (their entries in the program's import table are
// swapped), which fail the calls asked for and pass every other call on.
#pragma once
#include <windows.h>

#include <string>

class DiskFaults {
 public:
  DiskFaults();   // swaps the import table entries
  ~DiskFaults();  // puts them back

  DiskFaults(const DiskFaults&) = delete;
  DiskFaults& operator=(const DiskFaults&) = delete;

  // Opening the file named `name` (the last part of its path, in any case)
  // for reading fails with ERROR_ACCESS_DENIED.
  void FailOpenForReading(const std::string& name);
  // The n-th read (counted from 1 over every opening) of the file `name`
  // fails with ERROR_READ_FAULT.
  void FailRead(const std::string& name, int nth);

  // Reads made so far of files of that name.
  int Reads(const std::string& name) const;
};
