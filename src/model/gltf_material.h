#pragma once

// A glTF material: the metallic-roughness core, alpha mode, the normal, occlusion and
// emissive textures, the KHR material extensions this reader implements, texture transforms
// on every reference, and the package's own extras.

#include "formats/json_value.h"

#include <cstdint>
#include <string>

namespace qv::gltf {

struct TextureRef {
    int32_t index = -1; // -1: no texture
    int32_t texCoord = 0;
    float scale = 1.0f; // a normal map's "scale", the occlusion's "strength"
    bool hasTransform = false;
    // Rows of the affine map from the vertex's (u, v) to the texture's.
    float transform[2][3] = {{1, 0, 0}, {0, 1, 0}};
};

enum class AlphaMode : uint8_t { Opaque = 0, Mask = 1, Blend = 2 };

struct Material {
    std::string name;
    float baseColorFactor[4] = {1, 1, 1, 1};
    TextureRef baseColorTexture;
    float metallicFactor = 1.0f;
    float roughnessFactor = 1.0f;
    TextureRef metallicRoughnessTexture;
    TextureRef normalTexture;
    TextureRef occlusionTexture;
    float emissiveFactor[3] = {0, 0, 0};
    TextureRef emissiveTexture;
    float emissiveStrength = 1.0f;
    AlphaMode alphaMode = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
    bool hasClearcoat = false;
    float clearcoatFactor = 0;
    float clearcoatRoughnessFactor = 0;
    TextureRef clearcoatTexture;
    TextureRef clearcoatRoughnessTexture;
    TextureRef clearcoatNormalTexture;
    bool hasTransmission = false;
    float transmissionFactor = 0;
    TextureRef transmissionTexture;
    bool hasIridescence = false;
    float iridescenceFactor = 0;
    float iridescenceIor = 1.3f;
    float iridescenceThicknessMinimum = 100; // nanometres
    float iridescenceThicknessMaximum = 400;
    TextureRef iridescenceTexture;
    TextureRef iridescenceThicknessTexture;
    float ior = 1.5f;
    bool hasSpecular = false;
    float specularFactor = 1.0f;
    float specularColorFactor[3] = {1, 1, 1};
    TextureRef specularTexture;
    TextureRef specularColorTexture;
    bool hasAnisotropy = false;
    float anisotropyStrength = 0;
    float anisotropyRotation = 0; // radians
    TextureRef anisotropyTexture;
    bool blackbody = false;
    float kelvin[2] = {500, 1500}; // the glow's temperature range
    float blackbodyStrength = 1.0f;
    TextureRef temperatureTexture;
    TextureRef detailNormalTexture;
    TextureRef consoleTexture;
    TextureRef consoleUpscale;
    json::Value extras;

    // The reference of texture slot 0 to 15, in the order base colour, metallic-roughness,
    // normal, occlusion, emissive, clearcoat, clearcoat roughness, clearcoat normal,
    // transmission, iridescence, iridescence thickness, specular, specular colour,
    // anisotropy, temperature, detail normal; a slot past them gives slot 0.
    const TextureRef& textureSlot(int slot) const;
};

struct DocReader;

// Reads one element of "materials"; never fails (what is missing or of another kind keeps
// its default).
bool readMaterial(DocReader& reader, const json::Value& value, Material& material);

// A texture reference from a value that may be absent; scaleName is "scale", "strength"
// or null.
TextureRef readTextureRef(const json::Value* value, const char* scaleName);

// Whether the reader implements the named extension.
[[nodiscard]] bool extensionSupported(const std::string& name);

// The references the document reader checks against the texture count, in order.
constexpr size_t kCheckedTextures = 14;
void checkedTextures(const Material& material, const TextureRef* (&out)[kCheckedTextures]);

} // namespace qv::gltf
