#include "base/model_file_names.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ModelFileNamesTest, GltfNamesByTheirEndInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {
        {"car.gltf", true}, {"car.GLTF", true},      {"car.Gltf", true}, {"car.GLB", true},         {"car.glB", true},
        {".glb", true},     {"dir.x/car.glb", true}, {"cargltf", false}, {"car.gltf.bak", false},   {"car.glbx", false},
        {"car.gl", false},  {"glb", false},          {"", false},        {"car.gl\xc3\x9f", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(isGltfFileName(name), expected) << name;
}

} // namespace
} // namespace qv
