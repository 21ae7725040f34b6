#include "render/pictures/livery_picture.h"

#include "formats/png_header.h"

namespace qv {

bool readPackageImage(AssetTextures& asset, const std::string& livery, const std::string& path,
                      std::vector<uint8_t>&& bytes, std::string* error)
{
    uint32_t width = 0, height = 0;
    if (!pngHeaderSize(bytes, width, height)) {
        if (error)
            *error = path + ": not a PNG";
        std::vector<uint8_t>().swap(bytes);
        return false;
    }
    LiveryPicture picture;
    picture.livery = livery;
    picture.path = path;
    picture.image.uri = path;
    picture.image.width = width;
    picture.image.height = height;
    picture.image.bytes = std::move(bytes);
    asset.liveries.push_back(std::move(picture));
    return true;
}

int paintTexelsPerWord(uint16_t texturePage)
{
    return (texturePage & 0x180) == 0 ? 4 : 2;
}

} // namespace qv
