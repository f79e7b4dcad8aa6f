#include "platform/osfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ioresult.h"

namespace platform::os {
namespace {

int CodeOf(int err) {
  switch (err) {
    case ENOENT: return kIOFileNotFound;
    case ENOTDIR: return 3;
    case EACCES: case EPERM: case EROFS: return kIOAccessDenied;
    case ENAMETOOLONG: return kIONameTooLong;
    case ENOSPC: return 112;
    default: return err ? err + 1000 : kIODiskWrite;
  }
}

}  // namespace

Handle OpenForReading(const char* path, int& error) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) error = CodeOf(errno);
  return fd < 0 ? kNoHandle : fd;
}

Handle CreateForWriting(const char* path, int& error) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) error = CodeOf(errno);
  return fd < 0 ? kNoHandle : fd;
}

long Read(Handle h, void* buffer, std::size_t size, int& error) {
  for (;;) {
    ssize_t n = ::read(static_cast<int>(h), buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    error = CodeOf(errno);
    return -1;
  }
}

bool WriteAll(Handle h, const void* data, std::size_t size, int& error) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(static_cast<int>(h), p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? CodeOf(errno) : kIODiskWrite;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool Close(Handle h, int& error) {
  if (::close(static_cast<int>(h)) == 0) return true;
  error = CodeOf(errno);
  return false;
}

bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform::os
