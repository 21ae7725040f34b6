#pragma once

// Builds movie packs for the movie tests: an IVF stream of given frame payloads and a ZIP
// archive holding it with a manifest.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

std::vector<uint8_t> ivfFile(const std::vector<std::vector<uint8_t>>& frames, const char* fourcc = "AV01");
// A manifest naming `frames` frames with fingerprints 0x100 + n and the given key frames.
std::string movieManifest(uint32_t frames, const std::string& keys, const std::string& extra = "");
// The pack's bytes: movie.txt (deflated) and video.ivf (stored unless told otherwise).
std::vector<uint8_t> moviePackBytes(const std::string& manifest, const std::vector<uint8_t>& ivf,
                                    bool videoDeflated = false);

} // namespace qv::test
