// What a run did not read or post as the export held it, said once, in one
// box, at the run's end: stray quotes read as ordinary characters, contacts
// read as one where a quote was out of place, lines that may have been read
// as one contact, lines whose quotes were out of place, contacts with only
// an Exchange address, entries the mail client left without all their
// fields, and a run that posted nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/copypass.h"

class RunLosses {
 public:
  // Keeps `copy` by reference: it must outlive the report.
  explicit RunLosses(const CopyPassResult& copy)
      : copy_(copy), joinedLines_(copy.joinedLines), exportLines_(copy.joinedLines) {}
  RunLosses(CopyPassResult&&) = delete;

  // A contact was posted; `allFields`: with every field the mail client
  // was given.
  void Posted(bool allFields) {
    ++entries_;
    if (!allFields) ++incompleteEntries_;
  }
  // The contact line `scratchLine` of the scratch file (the header is line
  // 1) had quotes out of place. A line already told as lines read as one
  // contact is not told again. Lines are told in the order of the file.
  void Damaged(std::uint64_t scratchLine);

  // The contact line `scratchLine` held only an Exchange address, no
  // Internet address: its entry was posted without an e-mail address.
  void NoInternetAddress(std::uint64_t scratchLine);

  // The header's columns were not recognised: no line was read.
  void ColumnsNotRecognised() { notRecognised_ = true; }

  // Empty when nothing was lost.
  std::string Report() const;

 private:
  const CopyPassResult& copy_;
  const JoinedLines& joinedLines_;
  JoinedLineFinder exportLines_;  // of the lines told, going forward
  bool notRecognised_ = false;
  unsigned entries_ = 0;
  unsigned incompleteEntries_ = 0;
  std::vector<std::uint64_t> damagedLines_;  // the first few, in the export's lines
  std::uint64_t damagedCount_ = 0;
  std::vector<std::uint64_t> exchangeLines_;  // the first few, in the export's lines
  std::uint64_t exchangeCount_ = 0;
};
