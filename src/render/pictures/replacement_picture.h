#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class PackFolder;

// A decoded replacement texture: width x height values 0xAARRGGBB, rows from the top.
struct ReplacementImage {
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

// What one decode task of the replacement store gives: the image, or none and the reason.
struct ReplacementDecoded {
    std::unique_ptr<ReplacementImage> image;
    std::string error;
};

// Reads the named picture of a texture pack: a PNG from its folder or archive, or a BMP
// from a plain folder. Runs on the store's workers, several at once, each on its own name.
ReplacementDecoded readReplacementPicture(PackFolder& pack, const std::string& folder, const std::string& name);

} // namespace qv
