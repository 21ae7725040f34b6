#include "render/model_pass/model_view.h"

#include <iterator>

namespace qv {

bool parseModelView(const std::string& word, int32_t& view)
{
    static constexpr const char* names[] = {
        "lit",           "albedo",      "normal",   "roughness", "metallic",       "occlusion",   "emissive",
        "wireframe",     "lod",         "texel",    "uv",        "shadow",         "specular",    "diffuse",
        "texel_decal",   "ao",          "lighting", "coat",      "coat_roughness", "spec_weight", "f0",
        "normal_corner", "normal_face", "tangent",  "normal_map"};
    for (int32_t i = 0; i < int32_t(std::size(names)); ++i)
        if (word == names[i]) {
            view = i;
            return true;
        }
    static constexpr struct {
        const char* word;
        int32_t view;
    } more[] = {{"level", 8}, {"levels", 8}, {"density", 9}, {"decal_density", 14}, {"checker", 10}};
    for (const auto& m : more)
        if (word == m.word) {
            view = m.view;
            return true;
        }
    return false;
}

} // namespace qv
