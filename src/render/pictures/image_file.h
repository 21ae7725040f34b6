#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A picture as a model holds it: the stored PNG bytes and the size its header announced,
// decoded into RGBA bytes only when first needed.
struct ImageFile {
    std::string name;
    std::string uri;
    std::string mimeType;
    std::vector<uint8_t> pixels; // RGBA, empty until decoded
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes; // kept after decoding

    // The uri when there is one, else the name.
    const std::string& label() const { return uri.empty() ? name : uri; }
    // Decodes the bytes into the pixels once; a failed decode leaves the record undecoded.
    bool decode(std::string* error);
};

// The image itself when its pixels are there, else `scratch` holding a fresh decode, else
// null with the reason in `error` (when given). The image is not changed.
const ImageFile* decodedImage(const ImageFile& image, ImageFile& scratch, std::string* error);

} // namespace qv
