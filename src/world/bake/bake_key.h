#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A bake's key is a text of lines naming everything the baked result depends on, with a
// digest of each input. Its hash (64-bit FNV-1a from the program's own start value, as
// base's Fnv64) names the file and is stored beside the text.
[[nodiscard]] uint64_t bakeKeyHash(std::string_view bytes);

// Continues the running FNV-1a value over a byte range, a little-endian 64-bit word at a time
// while eight bytes remain and then byte by byte: the digest of large grids.
[[nodiscard]] uint64_t fnv1aWords(uint64_t hash, const void* bytes, size_t count);

// The text cut at each '\n'; a '\n' at the very end makes no empty last line.
[[nodiscard]] std::vector<std::string> splitLines(std::string_view text);

// What changed from the stored key to the current one, named for a sentence: the input's file
// name for an "input" line, otherwise the line's first word; a name seen n > 1 times is
// followed by " (n)". "the key" when no current line is new.
[[nodiscard]] std::string describeKeyChanges(std::string_view stored, std::string_view current);

} // namespace qv
