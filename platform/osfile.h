// The few system calls under the file layer, one implementation per system.
// Errors come back as a code (the system's own where it has one), never thrown.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::os {

using Handle = std::intptr_t;
constexpr Handle kNoHandle = -1;

// The longest path the file layer accepts; a longer one fails rather than
// being cut short, since the shortened path could name another file.
constexpr std::size_t kMaxPath = 259;

Handle OpenForReading(const char* path, int& error);
Handle CreateForWriting(const char* path, int& error);
// Bytes read, 0 at the end of the file, -1 on failure.
long Read(Handle h, void* buffer, std::size_t size, int& error);
bool WriteAll(Handle h, const void* data, std::size_t size, int& error);
bool Close(Handle h, int& error);

// True when both paths name one existing file (the same volume and file
// index), however they are spelled.
bool SameFile(const char* a, const char* b);

}  // namespace platform::os
