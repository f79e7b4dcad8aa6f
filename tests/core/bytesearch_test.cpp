// Byte search, against a plain loop: every position of the match in blocks
// of every length around the 8- and 16-byte steps, on backgrounds that trip
// the word trick (bytes just above or below the one sought, high bytes).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/bytesearch.h"

namespace {

// Reference result: the index of the first byte equal to any of the three, or the block's size
// when none matches, so an empty block gives 0.
std::size_t Plain(const std::vector<std::uint8_t>& block, std::uint8_t a, std::uint8_t b,
                  std::uint8_t c) {
  for (std::size_t i = 0; i < block.size(); ++i)
    if (block[i] == a || block[i] == b || block[i] == c) return i;
  return block.size();
}

using Finder = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint8_t, std::uint8_t,
                               std::uint8_t);

TEST(ByteSearch, FindsTheFirstMatchLikeAPlainLoop) {
  const struct {
    const char* name;
    Finder find;
  } finders[] = {
      {"words", platform::bytesearch::FindInWords},
#if defined(__SSE2__)
      {"vectors", platform::bytesearch::FindInVectors},
#endif
      {"chosen", platform::bytesearch::Find},
  };
  // The background never equals a, b or c, so only the bytes placed in the probe can match. It
  // sits just above, just below or far from the sought byte.
  const struct {
    std::uint8_t a, b, c;
    std::uint8_t background;
  } cases[] = {
      {'"', '"', '"', 'x'},      {'"', '"', '"', '"' + 1}, {'"', '"', '"', '"' - 1},
      {'\r', '\n', '\n', 0x01}, {'\r', '\n', 26, 0x0C},    {0x00, 0x00, 0x00, 0x01},
      {0x80, 0x80, 0x80, 0x7F},  {0xFF, 0xFF, 0xFF, 0xFE},  {'\r', '\n', 26, 0x8D},
      {',', '"', ',', 0x2B},
  };
  for (const auto& finder : finders) {
    for (const auto& c : cases) {
      // Sizes 0 to 40 put every tail length after the 8- and 16-byte steps.
      for (std::size_t size = 0; size <= 40; ++size) {
        std::vector<std::uint8_t> block(size, c.background);
        SCOPED_TRACE(std::string(finder.name) + ", size " + std::to_string(size) + ", byte " +
                     std::to_string(c.a));
        // A block of background alone has no match, so each finder must return the size itself.
        EXPECT_EQ(finder.find(block.data(), size, c.a, c.b, c.c), size);
        for (std::size_t at = 0; at < size; ++at) {
          // The match, and others further on that must not win.
          for (std::uint8_t first : {c.a, c.b, c.c}) {
            std::vector<std::uint8_t> probe = block;
            probe[at] = first;
            // Later matches at at + 1 and at + 3 must still lose to the one at `at`, which Plain
            // reports.
            if (at + 3 < size) probe[at + 3] = c.a;
            if (at + 1 < size) probe[at + 1] = c.c;
            ASSERT_EQ(finder.find(probe.data(), size, c.a, c.b, c.c),
                      Plain(probe, c.a, c.b, c.c))
                << at;
          }
        }
      }
    }
  }
}

TEST(ByteSearch, LooksNoFurtherThanTheBlock) {
  const std::uint8_t bytes[] = "abcdefghijklmnopqrstuvwxyz\"";
  // The quote sits at index 26, so each size below 27 leaves it outside the block, and the search
  // must return the size.
  for (std::size_t size = 0; size < 27; ++size)
    EXPECT_EQ(platform::FindByte(bytes, size, '"'), size);
  EXPECT_EQ(platform::FindByte(bytes, 27, '"'), 26u);
  // From bytes + 1, 'q' is at offset 15 and 'z' at 24, both inside the 25 bytes, so the earlier
  // one wins.
  EXPECT_EQ(platform::FindEither(bytes + 1, 25, 'z', 'q'), 15u);
  EXPECT_EQ(platform::FindAnyOf(bytes + 1, 25, 'z', 'y', 'q'), 15u);
  // Fifteen bytes span 'b' to 'p' and hold none of the three, so 15 here is the size, not a match.
  EXPECT_EQ(platform::FindAnyOf(bytes + 1, 15, 'z', 'y', 'q'), 15u);
}

}  // namespace
