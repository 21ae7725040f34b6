#include "model/gltf_material.h"

#include <cmath>

namespace qv::gltf {

namespace {

using json::Kind;
using json::Value;

const Value* memberOfKind(const Value* value, const char* name, Kind kind)
{
    if (!value)
        return nullptr;
    const Value* found = json::member(*value, name);
    return found && found->kind == kind ? found : nullptr;
}

void readNumber(const Value* value, const char* name, float& out)
{
    if (const Value* found = memberOfKind(value, name, Kind::Number))
        out = float(found->number);
}

// A number of a present extension: its member, or the default.
float extensionNumber(const Value& extension, const char* name, float fallback)
{
    const Value* found = memberOfKind(&extension, name, Kind::Number);
    return found ? float(found->number) : fallback;
}

// The reference from an object member of an extension that is itself an object.
TextureRef extensionTexture(const Value& extension, const char* name, const char* scaleName = nullptr)
{
    return readTextureRef(memberOfKind(&extension, name, Kind::Object), scaleName);
}

void readExtensions(const Value& extensions, Material& m)
{
    if (const Value* e = json::member(extensions, "KHR_materials_emissive_strength"))
        m.emissiveStrength = extensionNumber(*e, "emissiveStrength", 1.0f);
    if (const Value* e = json::member(extensions, "KHR_materials_clearcoat")) {
        m.hasClearcoat = true;
        m.clearcoatFactor = extensionNumber(*e, "clearcoatFactor", 0);
        m.clearcoatRoughnessFactor = extensionNumber(*e, "clearcoatRoughnessFactor", 0);
        m.clearcoatTexture = extensionTexture(*e, "clearcoatTexture");
        m.clearcoatRoughnessTexture = extensionTexture(*e, "clearcoatRoughnessTexture");
        m.clearcoatNormalTexture = extensionTexture(*e, "clearcoatNormalTexture", "scale");
    }
    if (const Value* e = json::member(extensions, "KHR_materials_transmission")) {
        m.hasTransmission = true;
        m.transmissionFactor = extensionNumber(*e, "transmissionFactor", 0);
        m.transmissionTexture = extensionTexture(*e, "transmissionTexture");
    }
    if (const Value* e = json::member(extensions, "KHR_materials_iridescence")) {
        m.hasIridescence = true;
        m.iridescenceFactor = extensionNumber(*e, "iridescenceFactor", 0);
        m.iridescenceIor = extensionNumber(*e, "iridescenceIor", 1.3f);
        m.iridescenceThicknessMinimum = extensionNumber(*e, "iridescenceThicknessMinimum", 100);
        m.iridescenceThicknessMaximum = extensionNumber(*e, "iridescenceThicknessMaximum", 400);
        m.iridescenceTexture = extensionTexture(*e, "iridescenceTexture");
        m.iridescenceThicknessTexture = extensionTexture(*e, "iridescenceThicknessTexture");
    }
    if (const Value* e = json::member(extensions, "KHR_materials_anisotropy")) {
        m.hasAnisotropy = true;
        m.anisotropyStrength = extensionNumber(*e, "anisotropyStrength", 0);
        m.anisotropyRotation = extensionNumber(*e, "anisotropyRotation", 0);
        m.anisotropyTexture = extensionTexture(*e, "anisotropyTexture");
    }
    if (const Value* e = json::member(extensions, "KHR_materials_ior"))
        m.ior = extensionNumber(*e, "ior", 1.5f);
    if (const Value* e = json::member(extensions, "KHR_materials_specular")) {
        m.hasSpecular = true;
        m.specularFactor = extensionNumber(*e, "specularFactor", 1.0f);
        json::readFloats(memberOfKind(e, "specularColorFactor", Kind::Array), m.specularColorFactor, 3);
        m.specularTexture = extensionTexture(*e, "specularTexture");
        m.specularColorTexture = extensionTexture(*e, "specularColorTexture");
    }
}

void readExtras(const Value& extras, Material& m)
{
    if (const Value* blackbody = memberOfKind(&extras, "blackbody", Kind::Object)) {
        m.blackbody = true;
        json::readFloats(memberOfKind(blackbody, "kelvin", Kind::Array), m.kelvin, 2);
        readNumber(blackbody, "strength", m.blackbodyStrength);
        m.temperatureTexture = readTextureRef(memberOfKind(blackbody, "temperatureTexture", Kind::Object), nullptr);
    }
    m.detailNormalTexture = readTextureRef(memberOfKind(&extras, "detailNormalTexture", Kind::Object), "scale");
    m.consoleTexture = readTextureRef(memberOfKind(&extras, "consoleTexture", Kind::Object), nullptr);
    m.consoleUpscale = readTextureRef(memberOfKind(&extras, "consoleUpscale", Kind::Object), nullptr);
}

} // namespace

TextureRef readTextureRef(const Value* value, const char* scaleName)
{
    TextureRef ref;
    if (!value || value->kind != Kind::Object)
        return ref;
    // Truncated toward zero; the integer rule keeps a value beyond int32 from wrapping.
    if (const Value* index = memberOfKind(value, "index", Kind::Number))
        ref.index = json::toInt32(index->number);
    if (const Value* texCoord = memberOfKind(value, "texCoord", Kind::Number))
        ref.texCoord = json::toInt32(texCoord->number);
    if (scaleName)
        readNumber(value, scaleName, ref.scale);
    const Value* extensions = memberOfKind(value, "extensions", Kind::Object);
    const Value* transform = extensions ? json::member(*extensions, "KHR_texture_transform") : nullptr;
    if (!transform)
        return ref;
    ref.hasTransform = true;
    double ox = 0, oy = 0, sx = 1, sy = 1, r = 0;
    if (const Value* offset = memberOfKind(transform, "offset", Kind::Array); offset && offset->elements.size() == 2) {
        ox = offset->elements[0].number;
        oy = offset->elements[1].number;
    }
    if (const Value* scale = memberOfKind(transform, "scale", Kind::Array); scale && scale->elements.size() == 2) {
        sx = scale->elements[0].number;
        sy = scale->elements[1].number;
    }
    if (const Value* rotation = memberOfKind(transform, "rotation", Kind::Number))
        r = rotation->number;
    if (const Value* texCoord = memberOfKind(transform, "texCoord", Kind::Number))
        ref.texCoord = json::toInt32(texCoord->number);
    // offset · rotation · scale
    ref.transform[0][0] = float(std::cos(r) * sx);
    ref.transform[0][1] = float(-std::sin(r) * sy);
    ref.transform[0][2] = float(ox);
    ref.transform[1][0] = float(std::sin(r) * sx);
    ref.transform[1][1] = float(std::cos(r) * sy);
    ref.transform[1][2] = float(oy);
    return ref;
}

bool readMaterial(DocReader&, const Value& value, Material& m)
{
    if (value.kind != Kind::Object)
        return true;
    if (const Value* name = memberOfKind(&value, "name", Kind::String))
        m.name = name->text;
    if (const Value* extras = json::member(value, "extras")) {
        m.extras = *extras;
        if (extras->kind == Kind::Object)
            readExtras(*extras, m);
    }
    if (const Value* pbr = memberOfKind(&value, "pbrMetallicRoughness", Kind::Object)) {
        json::readFloats(memberOfKind(pbr, "baseColorFactor", Kind::Array), m.baseColorFactor, 4);
        m.baseColorTexture = readTextureRef(memberOfKind(pbr, "baseColorTexture", Kind::Object), nullptr);
        readNumber(pbr, "metallicFactor", m.metallicFactor);
        readNumber(pbr, "roughnessFactor", m.roughnessFactor);
        m.metallicRoughnessTexture = readTextureRef(memberOfKind(pbr, "metallicRoughnessTexture", Kind::Object),
                                                    nullptr);
    }
    m.normalTexture = readTextureRef(memberOfKind(&value, "normalTexture", Kind::Object), "scale");
    m.occlusionTexture = readTextureRef(memberOfKind(&value, "occlusionTexture", Kind::Object), "strength");
    m.emissiveTexture = readTextureRef(memberOfKind(&value, "emissiveTexture", Kind::Object), nullptr);
    json::readFloats(memberOfKind(&value, "emissiveFactor", Kind::Array), m.emissiveFactor, 3);
    if (const Value* mode = memberOfKind(&value, "alphaMode", Kind::String))
        m.alphaMode = mode->text == "MASK"    ? AlphaMode::Mask
                      : mode->text == "BLEND" ? AlphaMode::Blend
                                              : AlphaMode::Opaque;
    readNumber(&value, "alphaCutoff", m.alphaCutoff);
    if (const Value* sided = memberOfKind(&value, "doubleSided", Kind::Bool))
        m.doubleSided = sided->flag;
    if (const Value* extensions = memberOfKind(&value, "extensions", Kind::Object))
        readExtensions(*extensions, m);
    return true;
}

bool extensionSupported(const std::string& name)
{
    static const char* const kImplemented[] = {
        "KHR_materials_clearcoat",  "KHR_materials_transmission",      "KHR_materials_iridescence",
        "KHR_materials_anisotropy", "KHR_materials_emissive_strength", "KHR_texture_transform",
        "KHR_materials_ior",        "KHR_materials_specular",          "KHR_mesh_quantization"};
    for (const char* implemented : kImplemented)
        if (name == implemented)
            return true;
    return false;
}

void checkedTextures(const Material& m, const TextureRef* (&out)[kCheckedTextures])
{
    const TextureRef* refs[kCheckedTextures] = {&m.baseColorTexture,
                                                &m.metallicRoughnessTexture,
                                                &m.normalTexture,
                                                &m.occlusionTexture,
                                                &m.emissiveTexture,
                                                &m.clearcoatTexture,
                                                &m.clearcoatRoughnessTexture,
                                                &m.clearcoatNormalTexture,
                                                &m.transmissionTexture,
                                                &m.iridescenceTexture,
                                                &m.iridescenceThicknessTexture,
                                                &m.specularTexture,
                                                &m.specularColorTexture,
                                                &m.consoleTexture};
    for (size_t i = 0; i < kCheckedTextures; ++i)
        out[i] = refs[i];
}

const TextureRef& Material::textureSlot(int slot) const
{
    const TextureRef* slots[16] = {&baseColorTexture,
                                   &metallicRoughnessTexture,
                                   &normalTexture,
                                   &occlusionTexture,
                                   &emissiveTexture,
                                   &clearcoatTexture,
                                   &clearcoatRoughnessTexture,
                                   &clearcoatNormalTexture,
                                   &transmissionTexture,
                                   &iridescenceTexture,
                                   &iridescenceThicknessTexture,
                                   &specularTexture,
                                   &specularColorTexture,
                                   &anisotropyTexture,
                                   &temperatureTexture,
                                   &detailNormalTexture};
    return *slots[slot >= 0 && slot < 16 ? slot : 0];
}

} // namespace qv::gltf
