#include "render/pictures/replacement_picture.h"

#include "formats/bmp_reader.h"
#include "formats/png_reader.h"
#include "world/stage/pack_folder.h"

#include <cctype>

namespace qv {

namespace {

bool endsInPng(const std::string& name)
{
    if (name.size() <= 3)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

} // namespace

ReplacementStore::Decoded readReplacementPicture(PackFolder& pack, const std::string& folder, const std::string& name)
{
    ReplacementStore::Decoded result;
    auto image = std::make_unique<ReplacementImage>();
    if (endsInPng(name)) {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> rgba;
        if (pack.readFile(name, bytes, &result.error) &&
            readPng(bytes, name, rgba, image->width, image->height, &result.error)) {
            image->pixels.resize(size_t(image->width) * image->height);
            for (size_t i = 0; i < image->pixels.size(); ++i) {
                const uint8_t* p = rgba.data() + i * 4;
                image->pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
            result.image = std::move(image);
            result.error.clear();
            return result;
        }
    } else if (!pack.isFolder()) {
        result.error = name + ": an archive's images are PNGs";
    } else if (readBmp(folder + "/" + name, image->pixels, image->width, image->height)) {
        result.image = std::move(image);
        return result;
    } else {
        result.error = name + ": not a BMP this reader takes";
    }
    if (result.error.empty())
        result.error = name + ": cannot be read";
    return result;
}

} // namespace qv
