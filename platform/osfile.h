// The few system calls under the file layer, one implementation per system.
// Errors come back as a code (the system's own where it has one), never thrown.
//
// Paths are UTF-8. On Windows they are converted to UTF-16 and opened with
// the wide calls, so a folder outside the ANSI code page works; a path that
// is not valid UTF-8 fails as a bad file name. On POSIX they are bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::os {

using Handle = std::intptr_t;
constexpr Handle kNoHandle = -1;

// The longest path the file layer accepts, in UTF-16 units on Windows (the
// limit of the long-path form, through which a path over the classic 259
// characters is opened) and in bytes on POSIX; a longer one fails rather
// than being cut short, since the shortened path could name another file.
constexpr std::size_t kMaxPath = 32767;

// On Windows only disk files are opened: a device (COM1, aux.csv,
// \\.\pipe\x...), a named pipe or a folder is refused at once with an error,
// never opened, so that nothing blocks on a read that no file would make
// wait. On POSIX a FIFO or a socket is refused; devices and folders open (the
// native tests fail reads and writes with them).
Handle OpenForReading(const std::string& path, int& error);
Handle CreateForWriting(const std::string& path, int& error);
// Bytes read, 0 at the end of the file, -1 on failure.
long Read(Handle h, void* buffer, std::size_t size, int& error);
bool WriteAll(Handle h, const void* data, std::size_t size, int& error);
bool Close(Handle h, int& error);
// Moves the read position of a file open for reading back to its start.
bool SeekToStart(Handle h, int& error);

// True when both paths name one existing file (the same volume and file
// index), however they are spelled.
bool SameFile(const std::string& a, const std::string& b);

// The full path as the system resolves it: on Windows "/" becomes "\", a
// relative name is taken against the current folder and "Z:x" against drive
// Z's current folder; on POSIX a relative path is put after the current
// directory (links are not resolved). Empty for an empty path, or when the
// path cannot be resolved.
std::string FullPath(const std::string& path);

}  // namespace platform::os
