/*
 * Opens, reads, writes and identifies files through POSIX calls. Descriptors come back as Handles,
 * and each failure comes back as a code in the error argument, mapped from errno by CodeOf. Both
 * opens go through OpenWithoutWaiting, which checks the path, opens non-blocking, refuses a FIFO
 * or socket by its stat and only then restores blocking mode. Read and WriteAll retry a call cut
 * short by a signal.
 */
#include "platform/osfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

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
    // An unlisted errno such as 22 becomes 1022, and an errno of 0 gives kIODiskWrite.
    default: return err ? err + 1000 : kIODiskWrite;
  }
}

bool UsablePath(const std::string& path, int& error) {
  if (path.find('\0') != std::string::npos) {
    error = kIOInvalidName;
    return false;
  }
  if (path.size() > kMaxPath) {
    error = kIONameTooLong;
    return false;
  }
  return true;
}

// Never waits at opening nor at reading: a FIFO (which would wait for its
// other end) or a socket is refused. Devices and folders open as before, so
// that the native tests can fail a write with /dev/full and a read with a
// folder; the DOS device names are no concern here.
bool WouldWait(const struct stat& st) { return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode); }

Handle OpenWithoutWaiting(const std::string& path, int flags, int& error) {
  if (!UsablePath(path, error)) return kNoHandle;
  struct stat st;
  // This check runs only when creating, so an existing FIFO or socket is refused before O_TRUNC
  // reaches it; when stat fails, as for a new file, creation goes ahead.
  if ((flags & O_CREAT) && ::stat(path.c_str(), &st) == 0 && WouldWait(st)) {
    error = kIOAccessDenied;
    return kNoHandle;
  }
  // O_NONBLOCK keeps the open of a FIFO from waiting for its other end, and O_CLOEXEC keeps the
  // descriptor out of child processes.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = CodeOf(errno);
    return kNoHandle;
  }
  // The check is repeated on the open descriptor, which covers the read case and a path replaced
  // between stat and open.
  if (::fstat(fd, &st) != 0 || WouldWait(st)) {
    ::close(fd);
    error = kIOAccessDenied;
    return kNoHandle;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

Handle OpenForReading(const std::string& path, int& error) {
  return OpenWithoutWaiting(path, O_RDONLY, error);
}

Handle CreateForWriting(const std::string& path, int& error) {
  return OpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_TRUNC, error);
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
    // A write that takes nothing for a nonzero size stops the loop with kIODiskWrite instead of
    // spinning. A short write of 4 of 10 bytes goes on with the other 6 from p + 4.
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

bool SeekToStart(Handle h, int& error) {
  // Success needs the new offset to be exactly 0.
  if (::lseek(static_cast<int>(h), 0, SEEK_SET) == 0) return true;
  error = CodeOf(errno);
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string FullPath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::vector<char> cwd(4096);
  // The buffer doubles from 4096 while getcwd reports ERANGE, and any other failure gives an empty
  // result.
  while (!::getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE) return std::string();
    cwd.resize(cwd.size() * 2);
  }
  std::string full = cwd.data();
  // A slash is added only when missing, so "/" and "x" give "/x".
  if (full.empty() || full.back() != '/') full += '/';
  return full + path;
}

}  // namespace platform::os
