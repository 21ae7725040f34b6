#include "render/pictures/image_file.h"

#include "formats/png_reader.h"

namespace qv {

namespace {

const char* const kWrongSize = ": decoded at a size its header did not give";

} // namespace

bool ImageFile::decode(std::string* error)
{
    if (!pixels.empty())
        return true;
    if (bytes.empty()) {
        if (error)
            *error = label() + ": no bytes to decode";
        return false;
    }
    uint32_t decodedWidth = 0, decodedHeight = 0;
    if (!readPng(bytes, label(), pixels, decodedWidth, decodedHeight, error)) {
        pixels.clear();
        return false;
    }
    if (decodedWidth != width || decodedHeight != height) {
        pixels.clear();
        if (error)
            *error = label() + kWrongSize;
        return false;
    }
    return true;
}

const ImageFile* decodedImage(const ImageFile& image, ImageFile& scratch, std::string* error)
{
    if (image.width != 0 && image.height != 0 && image.pixels.size() >= size_t(image.width) * image.height * 4)
        return &image;
    std::string message;
    uint32_t decodedWidth = 0, decodedHeight = 0;
    const bool read = readPng(image.bytes, image.label(), scratch.pixels, decodedWidth, decodedHeight, &message);
    if (!read || decodedWidth != image.width || decodedHeight != image.height) {
        if (error)
            *error = !message.empty() ? message : image.label() + kWrongSize;
        return nullptr;
    }
    scratch.width = decodedWidth;
    scratch.height = decodedHeight;
    return &scratch;
}

} // namespace qv
