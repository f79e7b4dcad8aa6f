// The folder text of arbitrary paths. The first input byte's low bit picks a
// double-byte code page (Japanese lead bytes) or a single-byte one.
//
// Checks: the folder text is a prefix of the path; the scratch path is the
// folder text and "\pvcnvt.cvt"; and under a single-byte code page the part
// of the path after the folder holds no colon and at most its one leading,
// dropped backslash, while a folder text ending in a backslash has that
// backslash as its only character or right after a colon or a backslash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "conversion/foldertext.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

bool JapaneseLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const LeadByteTest leadByte = (data[0] & 1) ? JapaneseLeadByte : nullptr;
  const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string folder = FolderText(path, leadByte);
  Require(folder.size() <= path.size());
  Require(path.compare(0, folder.size(), folder) == 0);
  Require(ScratchPath(path, leadByte) == folder + "\\" + kScratchName);

  if (!leadByte) {
    std::string after = path.substr(folder.size());
    if (!after.empty() && after[0] == '\\') {
      // The dropped backslash follows neither a colon nor a backslash.
      Require(!folder.empty() && folder.back() != ':' && folder.back() != '\\');
      after.erase(0, 1);
    }
    Require(after.find_first_of("\\:") == std::string::npos);
    if (!folder.empty() && folder.back() == '\\') {
      Require(folder.size() == 1 || folder[folder.size() - 2] == ':' || folder[folder.size() - 2] == '\\');
    }
  }
  return 0;
}
