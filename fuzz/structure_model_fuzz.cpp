// A stage structure's model.gltf, flattened into its levels of detail.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "input_file.h"
#include "model/structure_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("model.gltf", data, size);
    qv::MaterialLibrary library;
    library.names = {"Concrete", "Steel"};
    qv::StructureModel model;
    std::string error;
    (void)qv::readStructureModel(std::filesystem::path(path).parent_path().string(), library, model, &error);
    return 0;
}
