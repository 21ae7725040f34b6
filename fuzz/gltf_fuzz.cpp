// glTF models and GLB containers, read whole from memory: every file the document names
// (buffers, pictures) is answered with the same input, so a uri reaches real bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/gltf_asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<uint8_t> input(data, data + size);
    const qv::gltf::ReadFile files = [&input](const std::string&, std::vector<uint8_t>& bytes, std::string*) {
        bytes = input;
        return true;
    };
    qv::gltf::LoadOptions options;
    options.readImages = true;
    options.keepEncodedImages = true;
    options.makeTangents = true;
    qv::gltf::Asset asset;
    std::string error;
    if (qv::gltf::load("models/input.gltf", files, asset, &error, options)) {
        double matrix[16];
        for (size_t node = 0; node < asset.nodes.size(); ++node)
            asset.nodeWorldMatrix(matrix, int32_t(node));
    }
    return 0;
}
