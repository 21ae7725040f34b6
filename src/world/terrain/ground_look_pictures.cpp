#include "world/terrain/ground_look_pictures.h"

#include "formats/png_reader.h"
#include "world/terrain/meadow.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace qv {

void GroundLookPictureWorker::run()
{
    std::string& error = errors_[role_];
    if (look_.baked[role_]) {
        bakeMeadow(look_.side, look_.metres[role_], look_.colourLayer(role_), look_.normalLayer(role_),
                   look_.tints[role_].data());
        return;
    }
    for (int layer = 0; layer < 2; ++layer) {
        const std::string path = look_.folder + "/" + look_.files[role_] + (layer == 0 ? "" : "_n") + ".png";
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        if (!readPngFile(path, rgba, width, height, &error)) {
            if (error.empty())
                error = path + " cannot be read";
            return;
        }
        if (width != look_.side || height != look_.side) {
            error = path + " is not " + std::to_string(look_.side) + " square";
            return;
        }
        std::copy(rgba.begin(), rgba.end(), layer == 0 ? look_.colourLayer(role_) : look_.normalLayer(role_));
    }
}

bool loadGroundLookPictures(GroundLook& look, std::string& reason)
{
    look.texels.assign(2 * kGroundLookRoles * look.layerBytes(), 0);
    GroundLookErrors errors;
    std::vector<std::thread> loaders;
    for (size_t role = 0; role < kGroundLookRoles; ++role) {
        if (!look.named[role])
            continue;
        auto worker = std::make_unique<GroundLookPictureWorker>(look, errors, role);
        loaders.emplace_back([worker = std::move(worker)] { worker->run(); });
    }
    for (std::thread& loader : loaders)
        loader.join();
    for (const std::string& error : errors)
        if (!error.empty()) {
            reason = error;
            return false;
        }
    return true;
}

} // namespace qv
