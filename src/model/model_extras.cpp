#include "model/model_asset.h"
#include "model/model_pose.h"
#include "model/model_reading.h"

#include "formats/png_header.h"

#include <cmath>
#include <cstdio>

namespace qv {

namespace {

using json::Kind;
using json::Value;

bool isNumberArray(const Value* value, size_t n)
{
    if (!value || value->kind != Kind::Array || value->elements.size() != n)
        return false;
    for (const Value& element : value->elements)
        if (element.kind != Kind::Number)
            return false;
    return true;
}

std::string sixDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

void readDerivedRotations(const gltf::Mesh& mesh, const Value& list, ModelAsset::NodeInfo& info)
{
    for (const Value& element : list.elements) {
        const std::string target = json::memberText(element, "target", {});
        int32_t index = -1;
        for (size_t t = 0; t < mesh.targetNames.size(); ++t)
            if (mesh.targetNames[t] == target)
                index = int32_t(t);
        if (index < 0)
            continue;
        double axis[3];
        const char* key = nullptr;
        const Value* rigid = json::member(element, "rigid_axis");
        const Value* hinge = json::member(element, "hinge_m");
        if (isNumberArray(rigid, 3) && json::member(element, "rigid_degrees")) {
            for (int i = 0; i < 3; ++i)
                axis[i] = rigid->elements[size_t(i)].number;
            key = "rigid_degrees";
        } else if (hinge && hinge->kind == Kind::Array && hinge->elements.size() == 2 &&
                   isNumberArray(&hinge->elements[0], 3) && isNumberArray(&hinge->elements[1], 3) &&
                   json::member(element, "degrees_about_hinge")) {
            for (int i = 0; i < 3; ++i)
                axis[i] = hinge->elements[1].elements[size_t(i)].number - hinge->elements[0].elements[size_t(i)].number;
            key = "degrees_about_hinge";
        } else {
            continue;
        }
        const double degrees = json::memberNumber(element, key, 0);
        const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        if (!(length > 0) || degrees == 0)
            continue;
        ModelAsset::DerivedRotation rotation;
        rotation.target = index;
        for (int i = 0; i < 3; ++i)
            rotation.axis[i] = axis[i] / length;
        rotation.degrees = degrees;
        info.derivedRotations.push_back(rotation);
    }
}

void readStreaks(const Value& extras, int32_t node, const std::string& head, ModelAsset& model)
{
    ModelAsset::StreakSet set;
    set.node = node;
    set.control = json::memberText(extras, "control", {});
    readVec3(json::member(extras, "colour"), set.colour);
    set.decay = float(json::memberNumber(extras, "decay", 0.75));
    set.steps = std::clamp(json::memberInt(extras, "steps", 4), 2, 16);
    if (const Value* cue = json::member(extras, "depth_cue")) {
        set.cueA = json::memberNumber(*cue, "dqa", 0);
        set.cueB = json::memberNumber(*cue, "dqb", 0);
    }
    if (const Value* cue = json::member(extras, "cue")) {
        set.hasCue = true;
        set.growth = std::max(1.0, json::memberNumber(*cue, "growth", 1));
        set.lag = std::clamp(json::memberInt(*cue, "lag", 0), 0, 8);
    }
    set.depthSlack = std::max(0.0, json::memberNumber(extras, "depth_slack", 0));
    set.far = std::max(0.0, json::memberNumber(extras, "far", 0));
    if (const Value* records = json::memberArray(extras, "records")) {
        for (size_t k = 0; k < records->elements.size(); ++k) {
            const Value& element = records->elements[k];
            const Value* fins = json::member(element, "fins");
            ModelAsset::StreakRecord record;
            bool good = readVec3(json::member(element, "centre"), record.centre) && fins && fins->kind == Kind::Array &&
                        fins->elements.size() == 3;
            for (size_t f = 0; good && f < 3; ++f)
                good = readVec3(&fins->elements[f], record.fins[f]);
            if (good)
                set.records.push_back(record);
            else
                model.warnings.push_back(head + ": streak record " + std::to_string(k) +
                                         " wants a centre and three fins of three numbers; left out");
        }
    }
    if (set.control.empty())
        model.warnings.push_back(head + ": its streaks name no control; left out");
    else if (!set.records.empty())
        model.streakSets.push_back(std::move(set));
}

// A rim keeps at least three points (six numbers): fewer cannot outline a flare's glow.
constexpr size_t kLeastRimNumbers = 6;

void readFlares(const Value& extras, int32_t node, const std::string& head, ModelAsset& model)
{
    ModelAsset::FlareSet set;
    set.node = node;
    set.control = json::memberText(extras, "control", {});
    readVec3(json::member(extras, "colour"), set.colour);
    if (const Value* rim = json::memberArray(extras, "rim")) {
        for (const Value& point : rim->elements) {
            if (!isNumberArray(&point, 2)) {
                set.rim.clear();
                break;
            }
            set.rim.push_back(float(point.elements[0].number));
            set.rim.push_back(float(point.elements[1].number));
        }
    }
    set.push = json::memberNumber(extras, "push", 0);
    readVec3(json::member(extras, "axis"), set.axis);
    set.depthSlack = std::max(0.0, json::memberNumber(extras, "depth_slack", 0));
    set.far = std::max(0.0, json::memberNumber(extras, "far", 0));
    if (const Value* points = json::memberArray(extras, "points")) {
        for (size_t k = 0; k < points->elements.size(); ++k) {
            std::array<float, 3> point{};
            if (readVec3(&points->elements[k], point))
                set.points.push_back(point);
            else
                model.warnings.push_back(head + ": flare " + std::to_string(k) +
                                         " wants a point of three numbers; left out");
        }
    }
    if (set.control.empty())
        model.warnings.push_back(head + ": its flares name no control; left out");
    else if (set.rim.size() < kLeastRimNumbers)
        model.warnings.push_back(head + ": its flares want a rim of two points or more, each two numbers; left out");
    else if (!set.points.empty())
        model.flareSets.push_back(std::move(set));
}

void readNodeExtras(const gltf::Asset& asset, size_t i, ModelAsset& model)
{
    const gltf::Node& node = asset.nodes[i];
    ModelAsset::NodeInfo& info = model.nodes[i];
    info.name = node.name;
    info.parent = node.parent;
    info.children = node.children;
    info.mesh = node.mesh;
    info.local = node.localMatrix();
    const std::string head = "node " + node.name;
    const Value& extras = node.extras;
    const Value* derived = json::memberArray(extras, "derived_rotation");
    if (node.mesh >= 0 && size_t(node.mesh) < asset.meshes.size() && derived && !derived->elements.empty())
        readDerivedRotations(asset.meshes[size_t(node.mesh)], *derived, info);
    if (const Value* emitters = json::memberArray(extras, "emitters")) {
        if (emitters->elements.size() % 14 != 0)
            model.warnings.push_back(head + ": extras.emitters is not 14 numbers each; left out");
        else
            for (const Value& number : emitters->elements)
                model.emitters.push_back(float(number.number));
    }
    if (const Value* streaks = json::member(extras, "streaks"); streaks && streaks->kind == Kind::Object)
        readStreaks(*streaks, int32_t(i), head, model);
    if (const Value* flares = json::member(extras, "flares"); flares && flares->kind == Kind::Object)
        readFlares(*flares, int32_t(i), head, model);
    std::string base;
    info.level = lodLevelOfName(node.name, &base);
    if (info.level >= 8) {
        model.warnings.push_back(head + " names level " + std::to_string(info.level) +
                                 "; a model has up to 8 (0-7), so it is drawn at every level");
        info.level = -1;
    } else if (info.level >= 0) {
        const bool parentIsBase = node.parent >= 0 && size_t(node.parent) < asset.nodes.size() &&
                                  asset.nodes[size_t(node.parent)].name == base;
        info.levelBase = parentIsBase ? node.parent : asset.findNode(base);
    }
}

void walkLevels(const gltf::Asset& asset, ModelAsset& model)
{
    std::vector<int32_t> roots = asset.sceneRoots();
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].parent == -1 && std::find(roots.begin(), roots.end(), int32_t(i)) == roots.end())
            roots.push_back(int32_t(i));
    std::vector<bool> visited(model.nodes.size(), false);
    std::vector<int32_t> stack;
    for (int32_t root : roots) {
        stack.push_back(root);
        while (!stack.empty()) {
            int32_t at = stack.back();
            stack.pop_back();
            if (at < 0 || size_t(at) >= model.nodes.size() || visited[size_t(at)])
                continue;
            visited[size_t(at)] = true;
            ModelAsset::NodeInfo& info = model.nodes[size_t(at)];
            const int32_t parent = info.parent;
            const int32_t p = parent >= 0 && size_t(parent) < model.nodes.size()
                                  ? model.nodes[size_t(parent)].effectiveLevel
                                  : -1;
            if (info.level >= 0 && p >= 0 && info.level != p)
                model.warnings.push_back("node " + info.name + " is level " + std::to_string(info.level) +
                                         " inside a level " + std::to_string(p));
            info.effectiveLevel = info.level >= 0 ? info.level : p;
            for (int32_t child : info.children)
                stack.push_back(child);
        }
    }
}

void readMaterialExtras(const Value& extras, ModelAsset::MaterialInfo& info, std::vector<std::string>& warnings)
{
    const std::string head = "material " + info.name;
    const std::string console = json::memberText(extras, "console", {});
    info.console = console == "lit" ? 1 : console == "baked" ? 2 : 0;
    if (info.console == 0 && !console.empty())
        warnings.push_back(head + ": extras.console '" + console + "' is neither lit nor baked; shaded as the others");
    if (const Value* tint = json::member(extras, "baked_tint")) {
        float values[3];
        if (!readVec3(tint, values)) {
            warnings.push_back(head + ": extras.baked_tint is not three numbers; its corner colours drawn");
        } else if (info.console == 2) {
            for (int i = 0; i < 3; ++i)
                info.tint[i] = std::clamp(values[i], 0.0f, 4.0f);
            info.tintGiven = 1;
        } else {
            warnings.push_back(head + ": extras.baked_tint on a material that is not `baked`; left out");
        }
    }
    if (extras.kind == Kind::Object) {
        info.lamps = json::memberBool(extras, "lamps", false);
        info.emitters = json::memberBool(extras, "emitters", false);
        info.water = json::memberBool(extras, "water", false);
        info.lampDial = json::memberInt(extras, "lamp_dial", 0);
        info.lampShare = std::clamp(float(json::memberNumber(extras, "lamp_share", 0)), 0.0f, 1.0f);
        info.lampFitting = json::memberInt(extras, "lamp_fitting", -1);
        info.lampAlongX = float(json::memberNumber(extras, "lamp_along_x", 0));
        info.lampAlongZ = float(json::memberNumber(extras, "lamp_along_z", 0));
        info.lampSide = json::memberNumber(extras, "lamp_side", 1) < 0 ? -1 : 1;
    }
    const float* glow = info.material.emissiveFactor;
    if (info.lamps && glow[0] <= 0 && glow[1] <= 0 && glow[2] <= 0) {
        warnings.push_back(head + ": extras.lamps on a material that does not glow; left out");
        info.lamps = false;
    }
    if (const Value* shade = json::member(extras, "baked_shade")) {
        if (info.tintGiven < 0.5f)
            warnings.push_back(head + ": extras.baked_shade without a baked_tint; left out");
        else
            info.bakedShade = std::clamp(shade->kind == Kind::Number ? float(shade->number) : 0.0f, 0.0f, 1.0f);
    }
    if (const Value* layer = json::member(extras, "depth_layer"); layer && layer->kind == Kind::Number) {
        const int32_t value = json::toInt32(layer->number);
        if (value < 0 || value > 15)
            warnings.push_back(head + ": extras.depth_layer " + std::to_string(value) + " is not 0-15; held to it");
        info.depthLayer = uint8_t(std::clamp(value, 0, 15));
    }
    const double pull = json::memberNumber(extras, "depth_pull", 0);
    const float limit = 0.1f;
    if (pull < -limit || pull > limit)
        warnings.push_back(head + ": extras.depth_pull " + sixDecimals(pull) + " is not -" + sixDecimals(limit) +
                           " to " + sixDecimals(limit) + " metres; held to it");
    info.depthPull = std::isfinite(pull) ? std::clamp(float(pull), -limit, limit) : 0.0f;
}

bool sameTransform(const gltf::TextureRef& a, const gltf::TextureRef& b)
{
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            if (a.transform[r][c] != b.transform[r][c])
                return false;
    return true;
}

void readMaterialInfo(const gltf::Asset& asset, const gltf::Material& material, ModelAsset& model,
                      const gltf::DecodePng& decodePng)
{
    ModelAsset::MaterialInfo info;
    info.name = material.name;
    info.material = material;
    for (int s = 0; s < 16; ++s) {
        int32_t code = 0;
        info.slotImage[s] = model.useImage(material.textureSlot(s), s, code);
        info.slotNearest[s] = code >= 16;
        info.slotSampler[s] = code & 15;
    }
    const Value& extras = material.extras;
    info.additive = json::memberBool(extras, "additive", false);
    info.blended = (material.hasTransmission && material.transmissionFactor > 0) ||
                   material.alphaMode == gltf::AlphaMode::Blend || info.additive;
    readMaterialExtras(extras, info, model.warnings);
    if (material.consoleTexture.index >= 0) {
        int32_t code = 0;
        info.consoleImage = model.useImage(material.consoleTexture, 0, code);
        info.consoleSampler = code & 15;
        if (info.consoleImage >= 0)
            model.imageUses[size_t(info.consoleImage)].nearest = true;
    }
    if (material.consoleUpscale.index >= 0) {
        int32_t code = 0;
        info.upscaleImage = model.useImage(material.consoleUpscale, 0, code);
    }
    std::string reason;
    readConsolePalette(extras, model, asset.readFile, decodePng, info.palette, reason);
    if (!reason.empty())
        model.warnings.push_back("material " + info.name + ": " + reason + "; drawn in its own colours");
    const int32_t roughness = info.slotImage[1], normal = info.slotImage[2];
    if (roughness >= 0 && normal >= 0 &&
        material.metallicRoughnessTexture.texCoord == material.normalTexture.texCoord &&
        sameTransform(material.metallicRoughnessTexture, material.normalTexture)) {
        int32_t& paired = model.imageUses[size_t(roughness)].pairedNormal;
        if (paired == -1)
            paired = normal;
        else if (paired != normal)
            model.warnings.push_back("material " + info.name +
                                     ": its roughness map is another material's with another normal map; widened by "
                                     "the first's");
    }
    model.materials.push_back(std::move(info));
}

} // namespace

int32_t lodLevelOfName(const std::string& name, std::string* base)
{
    if (name.size() <= 3)
        return -1;
    const size_t at = name.rfind("_LOD");
    if (at == std::string::npos)
        return -1;
    const std::string digits = name.substr(at + 4);
    if (digits.empty() || digits.size() > 2)
        return -1;
    int32_t level = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        level = level * 10 + (c - '0');
    }
    if (base)
        *base = name.substr(0, at);
    return level;
}

int32_t ModelAsset::useImage(const gltf::TextureRef& reference, int slot, int32_t& code)
{
    if (reference.index < 0 || size_t(reference.index) >= gltf.textures.size())
        return -1;
    const gltf::Texture& texture = gltf.textures[size_t(reference.index)];
    if (texture.sampler >= 0 && size_t(texture.sampler) < gltf.samplers.size()) {
        const gltf::Sampler& sampler = gltf.samplers[size_t(texture.sampler)];
        const auto wrap = [](int32_t mode) { return mode == 33071 ? 1 : mode == 33648 ? 2 : 0; };
        code = (sampler.magFilter == 9728 ? 16 : 0) + 3 * wrap(sampler.wrapS) + wrap(sampler.wrapT);
    }
    const bool colour = slot == 0 || slot == 4 || slot == 12;
    int32_t use = -1;
    for (size_t i = 0; i < imageUses.size() && use < 0; ++i)
        if (imageUses[i].image == texture.source && imageUses[i].colour == colour)
            use = int32_t(i);
    if (use < 0) {
        use = int32_t(imageUses.size());
        ImageUse added;
        added.image = texture.source;
        added.colour = colour;
        imageUses.push_back(added);
    }
    ImageUse& found = imageUses[size_t(use)];
    (slot == 2 || slot == 7 ? found.asNormal : found.asOther) = true;
    found.nearest |= code >= 16;
    return use;
}

int32_t ModelAsset::findMaterial(const std::string& wanted) const
{
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].name == wanted)
            return int32_t(i);
    return -1;
}

int32_t ModelAsset::findNode(const std::string& wanted) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == wanted)
            return int32_t(i);
    return -1;
}

int32_t ModelAsset::findMorphTarget(int32_t mesh, const std::string& wanted) const
{
    if (mesh < 0 || size_t(mesh) >= gltf.meshes.size())
        return -1;
    const auto& targets = gltf.meshes[size_t(mesh)].targetNames;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i] == wanted)
            return int32_t(i);
    return -1;
}

std::vector<std::array<double, 16>> ModelAsset::nodeWorldMatrices() const
{
    std::vector<std::array<double, 16>> locals(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        locals[i] = nodes[i].local;
    return worldMatricesOver(*this, locals);
}

bool readPackageImage(ModelAsset& asset, const std::string& livery, const std::string& path,
                      std::vector<uint8_t>&& bytes, std::string* reason)
{
    ModelAsset::LiverySheet sheet;
    if (!pngHeaderSize(bytes, sheet.width, sheet.height)) {
        if (reason)
            *reason = path + ": not a PNG";
        std::vector<uint8_t>().swap(bytes);
        return false;
    }
    sheet.livery = livery;
    sheet.path = path;
    sheet.bytes = std::move(bytes);
    asset.liverySheets.push_back(std::move(sheet));
    return true;
}

bool buildModelAsset(const gltf::Asset& asset, ModelAsset& model, const gltf::DecodePng& decodePng, std::string* reason)
{
    model = ModelAsset();
    model.name = asset.source;
    model.gltf = asset;
    model.warnings = asset.notes;
    model.nodes.resize(asset.nodes.size());
    for (size_t i = 0; i < asset.nodes.size(); ++i)
        readNodeExtras(asset, i, model);
    walkLevels(asset, model);
    for (const gltf::Material& material : asset.materials)
        readMaterialInfo(asset, material, model, decodePng);
    return buildModelGeometry(model, reason);
}

} // namespace qv
