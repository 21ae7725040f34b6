#include "render/pictures/livery_picture.h"

#include "base/bytes.h"

#include <cstring>

namespace qv {

bool readPackageImage(AssetTextures& asset, const std::string& livery, const std::string& path,
                      std::vector<uint8_t>&& bytes, std::string* error)
{
    static constexpr uint8_t kSignature[4] = {0x89, 'P', 'N', 'G'};
    const bool png = bytes.size() >= 24 && std::memcmp(bytes.data(), kSignature, 4) == 0 &&
                     std::memcmp(bytes.data() + 12, "IHDR", 4) == 0 && be32(bytes.data() + 16) != 0 &&
                     be32(bytes.data() + 20) != 0;
    if (!png) {
        if (error)
            *error = path + ": not a PNG";
        std::vector<uint8_t>().swap(bytes);
        return false;
    }
    LiveryPicture picture;
    picture.livery = livery;
    picture.path = path;
    picture.image.uri = path;
    picture.image.width = be32(bytes.data() + 16);
    picture.image.height = be32(bytes.data() + 20);
    picture.image.bytes = std::move(bytes);
    asset.liveries.push_back(std::move(picture));
    return true;
}

int paintTexelsPerWord(uint16_t texturePage)
{
    return (texturePage & 0x180) == 0 ? 4 : 2;
}

} // namespace qv
