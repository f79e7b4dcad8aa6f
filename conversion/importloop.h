// The import loop: the scratch file read a line at a time, the header line
// telling the layout, and every contact line scanned into the record and
// handed on. The one loop of the run, its tests and its benchmarks; what
// each does with a contact is theirs (ImportSink).
#pragma once
#include <string>

#include "conversion/copypass.h"
#include "conversion/lossreport.h"
#include "export/contact.h"

class ImportSink {
 public:
  // The layout is known and the contact lines follow; `utf8Text` tells the
  // encoding of their texts: UTF-8, or the ANSI code page.
  virtual void Converting(bool utf8Text) = 0;
  // One contact line scanned into the emptied `record`; answers whether
  // every field of it reached the mail client.
  virtual bool Post(fieldtyp& record) = 0;

 protected:
  ~ImportSink() = default;
};

enum class ImportEnd {
  kRead,        // every line read (or, for columns not recognised, none)
  kCannotOpen,  // the scratch file did not open
  kCannotRead,  // a read failed
};

// Reads the scratch file at `scratchPath`, of which the copy pass told
// `copy`: the header line gives `dirServer`, the encoding and the layout,
// settled where it must be from the contact lines read ahead on the same
// file; each contact line then goes to `sink`, and `losses` takes what was
// not read or posted as the export held it. An export whose columns are not
// recognised reaches no sink.
//
// The pending I/O result is tested, and so cleared, at the loop's own
// points only: once the file is opened (where a failed write or close of
// the copy pass, left pending, surfaces too), after the header line, and
// after each further line, so a failed read ahead surfaces at the first
// line after it.
ImportEnd ImportLines(const std::string& scratchPath, const CopyPassResult& copy, fieldtyp& record,
                      bool& dirServer, RunLosses& losses, ImportSink& sink);
