/*
 * Gives ByteFile its slow paths. The inline calls in the header work inside the one 64 KiB buffer,
 * and they come here only when it is empty or full. Here the buffer is refilled or flushed through
 * the os calls, and each failure is recorded as a pending code with SetIOResult. Once failed_ is
 * set, no read, write or seek reaches the system again until the file is reopened.
 */
#include "platform/bytefile.h"

#include "platform/ioresult.h"

namespace platform {

// Flush and close errors are dropped here, since a destructor has no one to report them to.
ByteFile::~ByteFile() {
  if (!IsOpen()) return;
  if (mode_ == Mode::kWriting && !failed_ && fill_ > 0) {
    int error = 0;
    os::WriteAll(handle_, buffer_.get(), fill_, error);
  }
  int error = 0;
  os::Close(handle_, error);
}

void ByteFile::Open(const std::string& path, Mode mode) {
  if (IsOpen()) Close();
  failed_ = false;
  // These are cleared before the path is checked, so a failed open leaves pos_ == len_ and room_
  // == 0, which sends every later byte call to the slow paths.
  pos_ = len_ = fill_ = room_ = 0;
  if (path.empty()) {
    SetIOResult(kIOFileNotFound);
    return;
  }
  int error = 0;
  handle_ = mode == Mode::kReading ? os::OpenForReading(path, error)
                                   : os::CreateForWriting(path, error);
  if (!IsOpen()) {
    SetIOResult(error);
    return;
  }
  mode_ = mode;
  // The buffer is made once and kept when the object is reopened.
  if (!buffer_) buffer_.reset(new std::uint8_t[kBufferSize]);
  // room_ stays 0 while reading, so WriteByte's fast test always fails and the write goes to
  // WriteSlow, which refuses it.
  room_ = mode == Mode::kWriting ? kBufferSize : 0;
}

void ByteFile::Reset(const std::string& path) { Open(path, Mode::kReading); }
void ByteFile::Rewrite(const std::string& path) { Open(path, Mode::kWriting); }

void ByteFile::Fail(int code) {
  failed_ = true;
  SetIOResult(code);
}

bool ByteFile::Refill() {
  if (mode_ != Mode::kReading) {
    SetIOResult(kIOFileNotOpen);
    return false;
  }
  if (failed_) return false;
  int error = 0;
  long got = os::Read(handle_, buffer_.get(), kBufferSize, error);
  if (got < 0) {
    Fail(error);
    return false;
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(got);
  // The end of the file returns false with no code set; ReadSlow or the caller decides whether
  // that is an error.
  return got > 0;
}

std::uint8_t ByteFile::ReadSlow() {
  if (!Refill()) {
    // The first failure's code is kept, and a read past the end gives 0.
    if (mode_ == Mode::kReading && !failed_) Fail(kIOReadPastEnd);
    return 0;
  }
  return buffer_[pos_++];
}

void ByteFile::WriteSlow(std::uint8_t b) {
  if (mode_ != Mode::kWriting) {
    SetIOResult(kIOFileNotOpen);
    return;
  }
  // Only reached when fill_ == room_; after a failure, Flush just empties the buffer, so the byte
  // replaces bytes that are never written.
  Flush();
  buffer_[fill_++] = b;
}

void ByteFile::WriteBlockSlow(const std::uint8_t* data, std::size_t count) {
  if (mode_ != Mode::kWriting) {
    SetIOResult(kIOFileNotOpen);
    return;
  }
  while (count > 0) {
    if (fill_ == room_) Flush();
    // With room_ 65536, fill_ 65530 and count 10, six bytes fill the buffer, a flush follows, and
    // the last four start it again.
    std::size_t n = room_ - fill_ < count ? room_ - fill_ : count;
    std::memcpy(buffer_.get() + fill_, data, n);
    fill_ += n;
    data += n;
    count -= n;
  }
}

void ByteFile::Flush() {
  if (mode_ != Mode::kWriting) {
    SetIOResult(kIOFileNotOpen);
    fill_ = 0;
    return;
  }
  int error = 0;
  if (!failed_ && fill_ > 0 && !os::WriteAll(handle_, buffer_.get(), fill_, error)) Fail(error);
  fill_ = 0;
}

void ByteFile::Rewind() {
  if (mode_ != Mode::kReading) {
    SetIOResult(kIOFileNotOpen);
    return;
  }
  // Emptying the buffer makes the next read refill it from the new position.
  pos_ = len_ = 0;
  int error = 0;
  if (!failed_ && !os::SeekToStart(handle_, error)) Fail(error);
}

void ByteFile::Close() {
  if (!IsOpen()) {
    SetIOResult(kIOFileNotOpen);
    return;
  }
  if (mode_ == Mode::kWriting) Flush();
  int error = 0;
  // The handle is forgotten even when the close fails.
  if (!os::Close(handle_, error)) SetIOResult(error);
  handle_ = os::kNoHandle;
  mode_ = Mode::kClosed;
  pos_ = len_ = fill_ = room_ = 0;
}

}  // namespace platform
