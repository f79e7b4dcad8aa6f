// A file of bytes, read or written one byte per call and buffered underneath,
// so that a byte-at-a-time loop costs one system call per 64 KiB.
// Failures never throw: they leave a code pending (ioresult.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/osfile.h"

namespace platform {

class ByteFile {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  ByteFile() = default;
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  ~ByteFile();  // closes a file still open, without reporting

  // Opens an existing disk file for reading only. The path is UTF-8; a
  // device, a pipe or a folder is refused (osfile.h).
  void Reset(const std::string& path);
  // Creates the disk file anew for writing, replacing one that exists.
  void Rewrite(const std::string& path);
  void Close();
  // Reads the file open for reading again from its start. A read that
  // failed stays failed.
  void Rewind();

  bool IsOpen() const { return handle_ != os::kNoHandle; }
  // True once this file has failed a read or write since it was opened.
  bool Failed() const { return failed_; }

  // True when the read position has reached the end of the file (or a read
  // failed, or the file is not open for reading: a code is then pending).
  bool Eof() { return pos_ == len_ && !Refill(); }

  std::uint8_t ReadByte() {
    if (pos_ < len_) return buffer_[pos_++];
    return ReadSlow();
  }

  // The bytes buffered ahead of the read position, refilled when none are
  // left; 0 at the end of the file, after a failure, or when the file is not
  // open for reading. Skip(n) consumes them.
  std::size_t Buffered(const std::uint8_t*& data) {
    if (pos_ == len_ && !Refill()) return 0;
    data = buffer_.get() + pos_;
    return len_ - pos_;
  }
  void Skip(std::size_t n) { pos_ += n; }

  void WriteByte(std::uint8_t b) {
    if (fill_ < room_) {
      buffer_[fill_++] = b;
      return;
    }
    WriteSlow(b);
  }

  // Writes `count` bytes, as that many WriteByte calls would.
  void Write(const std::uint8_t* data, std::size_t count) {
    if (count <= room_ && fill_ <= room_ - count) {
      if (count > 0) std::memcpy(buffer_.get() + fill_, data, count);
      fill_ += count;
      return;
    }
    WriteBlockSlow(data, count);
  }

 private:
  enum class Mode { kClosed, kReading, kWriting };

  void Open(const std::string& path, Mode mode);
  bool Refill();
  std::uint8_t ReadSlow();
  void WriteSlow(std::uint8_t b);
  void WriteBlockSlow(const std::uint8_t* data, std::size_t count);
  void Flush();
  void Fail(int code);

  os::Handle handle_ = os::kNoHandle;
  Mode mode_ = Mode::kClosed;
  bool failed_ = false;
  std::unique_ptr<std::uint8_t[]> buffer_;
  // Reading and writing count apart: while writing, pos_ == len_ sends every
  // read to the slow path, which refuses it.
  std::size_t pos_ = 0;   // next byte to read
  std::size_t len_ = 0;   // bytes read into the buffer
  std::size_t fill_ = 0;  // bytes waiting to be written
  std::size_t room_ = 0;  // the buffer's size while writing, else 0
};

}  // namespace platform
