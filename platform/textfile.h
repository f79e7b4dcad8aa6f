// A text file read line by line.
//
// Line rules: a CR ends a line, and an LF right after it belongs to the same
// line end; an LF anywhere else ends a line too, so that files written with
// LF line ends (Unix tools, spreadsheets on Linux) read line by line. A byte
// 26 (Ctrl-Z)
// ends the text: its line ends before it and nothing after it is read. A line
// has no length limit and never includes its line end. Failures never throw:
// they leave a code pending (ioresult.h), and a failed read ends the text.
#pragma once
#include <string>

#include "platform/bytefile.h"

namespace platform {

class TextFile {
 public:
  static constexpr char kEndOfText = 26;

  // Opens a disk file by its UTF-8 path, as ByteFile::Reset does.
  void Reset(const std::string& path) {
    file_.Reset(path);
    ended_ = false;
  }
  void Close() { file_.Close(); }
  // Reads the text again from its first line; a failed read stays failed.
  void Rewind() {
    file_.Rewind();
    ended_ = file_.Failed();
  }
  bool IsOpen() const { return file_.IsOpen(); }

  // Reads the next line and moves past its line end; an empty line at the
  // end of the text.
  void ReadLine(std::string& line);

  // True when the next byte is a 26 or the file has no further byte.
  bool Eof();

 private:
  ByteFile file_;
  bool ended_ = false;  // a byte 26 or a failed read was met
};

}  // namespace platform
