#include "world/terrain/structure_set.h"

#include "base/format_text.h"
#include "platform/file_read.h"
#include "world/terrain/folder_name.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_map>

namespace qv {

namespace {

constexpr plat::FileCap kStructuresTextCap{"a structures.txt", 4u << 20};

constexpr const char* kModelPattern = "model NAME DIR [dust] [lod METRES...]";
constexpr const char* kPlacePattern = "place NAME X Z ALT TURN MIRROR box X0 Z0 X1 Z1 [cut UNITS] cells GX,GZ,KIND ...";

// A word read whole as a number.
bool number(const std::string& word, double& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(word.c_str(), &end);
    return *end == 0 && errno == 0;
}

bool whole(const std::string& word, long long& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(word.c_str(), &end, 10);
    return *end == 0 && errno == 0;
}

bool cellOf(const std::string& word, StructureCell& cell)
{
    uint32_t values[3] = {};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t end = i < 2 ? word.find(',', at) : word.size();
        if (end == std::string::npos || end == at || end - at > 9 ||
            !std::all_of(word.begin() + ptrdiff_t(at), word.begin() + ptrdiff_t(end),
                         [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        values[i] = uint32_t(std::strtoul(word.substr(at, end - at).c_str(), nullptr, 10));
        at = end + 1;
    }
    cell = {values[0], values[1], values[2], 0};
    return cell.kind != 0;
}

struct ModelLine {
    std::string name;
    std::string dir;
    std::vector<float> lods;
    bool dust = false;
};

// structures.txt as read, before its library and models are.
struct StructuresText {
    bool hasMetres = false;
    float metresPerUnit = 0;
    std::string library;
    std::vector<ModelLine> models;
    std::vector<std::string> placementModels; // one a placement
    std::vector<StructurePlacement> placements;
};

std::string readModelLine(const std::vector<std::string>& words, StructuresText& text)
{
    if (words.size() < 3)
        return kModelPattern;
    ModelLine model{words[1], words[2], {}, false};
    if (!staysInFolder(model.dir))
        return "`" + model.dir + "` is not a folder inside the structures folder";
    for (size_t i = 3; i < words.size(); ++i) {
        double distance = 0;
        if (words[i] == "dust") {
            model.dust = true;
        } else if (words[i] == "lod") {
            while (i + 1 < words.size() && number(words[i + 1], distance))
                model.lods.push_back(float(distance)), ++i;
        } else {
            return "`" + words[i] + "`: " + kModelPattern;
        }
    }
    for (const ModelLine& other : text.models)
        if (other.name == model.name)
            return "model `" + model.name + "` twice";
    text.models.push_back(model);
    return {};
}

std::string readPlaceLine(const std::vector<std::string>& words, uint32_t line, StructuresText& text)
{
    StructurePlacement place;
    place.line = line;
    double values[3] = {};
    long long turn = 0, mirror = 0;
    if (words.size() < 8 || !number(words[2], values[0]) || !number(words[3], values[1]) ||
        !number(words[4], values[2]) || !whole(words[5], turn) || !whole(words[6], mirror) || words[7] != "box")
        return kPlacePattern;
    place.x = values[0];
    place.z = values[1];
    place.alt = float(values[2]);
    place.turn = uint32_t(((turn % 4) + 4) % 4);
    place.mirror = mirror != 0;
    size_t at = 8;
    for (float& edge : place.box) {
        double v = 0;
        if (at >= words.size() || !number(words[at++], v))
            return kPlacePattern;
        edge = float(v);
    }
    if (at < words.size() && words[at] == "cut") {
        double depth = 0;
        if (at + 1 >= words.size() || !number(words[at + 1], depth))
            return kPlacePattern;
        place.cutDepth = float(depth);
        place.hasCut = true;
        at += 2;
    }
    if (at >= words.size() || words[at] != "cells")
        return kPlacePattern;
    for (++at; at < words.size(); ++at) {
        StructureCell cell;
        if (!cellOf(words[at], cell))
            return "`" + words[at] + "`: a cell is GX,GZ,KIND";
        place.cells.push_back(cell);
    }
    if (place.cells.empty())
        return "a placement names no cell";
    text.placementModels.push_back(words[1]);
    text.placements.push_back(place);
    return {};
}

std::string readStructuresLine(const std::string& content, uint32_t line, StructuresText& text)
{
    std::istringstream in(content);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.empty())
        return {};
    const std::string& key = words[0];
    if (key == "metres_per_unit") {
        double metres = 0;
        if (words.size() < 2 || !number(words[1], metres) || !(metres > 0) || !(float(metres) > 0))
            return "metres_per_unit M, above 0";
        text.metresPerUnit = float(metres);
        text.hasMetres = true;
        return {};
    }
    if (key == "library") {
        if (words.size() < 2)
            return "library DIR";
        if (!staysInFolder(words[1]))
            return "`" + words[1] + "` is not a folder inside the structures folder";
        text.library = words[1];
        return {};
    }
    if (key == "model")
        return readModelLine(words, text);
    if (key == "place")
        return readPlaceLine(words, line, text);
    return "`" + key + "` is not a key";
}

// The model's levels turned, mirrored and scaled into ranges, appended to the set.
void makeRanges(StructureSet& set, uint32_t model, uint32_t turn, bool mirror)
{
    const float s = 1 / set.metresPerUnit;
    const float dust = set.dust[model] != 0 ? 1.0f : 0.0f;
    const std::vector<std::vector<StructureMeshVertex>>& levels = set.meshes[model].levels;
    for (uint32_t lod = 0; lod < levels.size(); ++lod) {
        StructureRange range;
        range.model = model;
        range.turn = turn;
        range.lod = lod;
        range.mirror = mirror;
        range.first = uint32_t(set.vertices.size());
        const auto turned = [&](float a, float b, float& outA, float& outB) {
            for (uint32_t t = 0; t < turn; ++t)
                std::tie(a, b) = std::make_tuple(-b, a);
            outA = a;
            outB = b;
        };
        for (const StructureMeshVertex& m : levels[lod]) {
            StructureDrawVertex v;
            float a = 0, b = 0;
            turned(mirror ? -m.position[0] : m.position[0], -m.position[2], a, b);
            v.x = a * s;
            v.y = -m.position[1] * s;
            v.z = b * s;
            v.u = m.uv[0];
            v.v = m.uv[1];
            v.material = -1.0f - float(m.material);
            v.dust = dust;
            v.colour = m.colour;
            turned(mirror ? -m.normal[0] : m.normal[0], -m.normal[2], v.nx, v.nz);
            v.ny = -m.normal[1];
            set.vertices.push_back(v);
        }
        range.count = uint32_t(set.vertices.size()) - range.first;
        // A mirror turns the triangles over: their winding is put back.
        if (mirror)
            for (uint32_t i = range.first; i + 3 <= range.first + range.count; i += 3)
                std::swap(set.vertices[i + 1], set.vertices[i + 2]);
        for (uint32_t i = range.first; i < range.first + range.count; ++i) {
            const StructureDrawVertex& v = set.vertices[i];
            const float p[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                range.box[k] = i == range.first ? p[k] : std::min(range.box[k], p[k]);
                range.box[3 + k] = i == range.first ? p[k] : std::max(range.box[3 + k], p[k]);
            }
        }
        set.ranges.push_back(range);
    }
}

// Fails the read: the set is emptied but for its folder.
void fail(StructureSet& set, const std::string& status)
{
    const std::string folder = set.folder;
    set = StructureSet();
    set.folder = folder;
    set.status = status;
}

void fail(StructureSet& set, uint32_t line, const std::string& message)
{
    fail(set, "none: structures.txt line " + std::to_string(line) + ": " + message);
}

} // namespace

void readStructuresTxt(const std::string& groundFolder, StructureSet& set, StructureModelSource& models)
{
    set = StructureSet();
    set.folder = groundFolder + "/structures";
    std::string content, why;
    const std::string path = set.folder + "/structures.txt";
    if (plat::hostFileKind(path) == plat::HostFileKind::Missing) {
        set.status = "none (the folder has no structures/structures.txt)";
        return;
    }
    if (!plat::readFileInFolder(set.folder, path, kStructuresTextCap, content, why)) {
        set.status = "none: " + why;
        return;
    }
    StructuresText text;
    std::istringstream lines(content);
    std::string line;
    uint32_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::string message = readStructuresLine(line.substr(0, line.find('#')), number, text);
        if (!message.empty())
            return fail(set, number, message);
    }
    if (!text.hasMetres)
        return fail(set, number, "no metres_per_unit");
    if (text.library.empty())
        return fail(set, number, "no library");
    set.metresPerUnit = text.metresPerUnit;

    std::string reason;
    if (!readMaterialLibrary(set.library, set.folder + "/" + text.library, reason))
        return fail(set, "none: the material library: " + reason);
    std::vector<std::string> names;
    for (const StructureMaterial& material : set.library.materials)
        names.push_back(material.name);
    std::unordered_map<std::string, uint32_t> modelIndex;
    for (const ModelLine& line : text.models) {
        StructureMesh mesh;
        if (!models.readModel(set.folder + "/" + line.dir, names, mesh, reason)) {
            set.notes.push_back("model " + line.name + ": " + reason);
            mesh = StructureMesh();
        }
        mesh.name = line.name;
        if (!mesh.missingMaterials.empty()) {
            std::string missing;
            for (const std::string& name : mesh.missingMaterials)
                missing += (missing.empty() ? "" : ", ") + name;
            set.notes.push_back("model " + line.name + ": materials the library has not, drawn as `" + names[0] +
                                "`: " + missing);
        }
        modelIndex[line.name] = uint32_t(set.meshes.size());
        set.meshes.push_back(std::move(mesh));
        set.lodDistances.push_back(line.lods);
        set.dust.push_back(line.dust ? 1 : 0);
    }

    std::map<std::tuple<uint32_t, uint32_t, bool>, uint32_t> firstRanges;
    for (size_t i = 0; i < text.placements.size(); ++i) {
        StructurePlacement& place = text.placements[i];
        const auto model = modelIndex.find(text.placementModels[i]);
        if (model == modelIndex.end())
            return fail(set, place.line, "no model `" + text.placementModels[i] + "`");
        place.model = model->second;
        const auto [at, added] = firstRanges.try_emplace({place.model, place.turn, place.mirror},
                                                         uint32_t(set.ranges.size()));
        if (added)
            makeRanges(set, place.model, place.turn, place.mirror);
        place.firstRange = at->second;
        const size_t levels = set.meshes[place.model].levels.size();
        const float point[6] = {float(place.x), -place.alt, float(place.z), float(place.x), -place.alt, float(place.z)};
        std::copy(point, point + 6, place.bounds);
        for (size_t lod = 0; lod < levels; ++lod) {
            const float* box = set.ranges[place.firstRange + lod].box;
            const float low[3] = {float(place.x + box[0]), box[1] - place.alt, float(place.z + box[2])};
            const float high[3] = {float(place.x + box[3]), box[4] - place.alt, float(place.z + box[5])};
            for (int k = 0; k < 3; ++k) {
                place.bounds[k] = lod == 0 ? low[k] : std::min(place.bounds[k], low[k]);
                place.bounds[3 + k] = lod == 0 ? high[k] : std::max(place.bounds[3 + k], high[k]);
            }
        }
        set.placements.push_back(place);
    }

    uint32_t triangles = 0;
    for (const StructureMesh& mesh : set.meshes)
        triangles += mesh.levels.empty() ? 0 : uint32_t(mesh.levels[0].size() / 3);
    set.loaded = true;
    set.status = strprintf("%zu models (%u triangles at their finest), %zu placements, %zu materials at %u square",
                           set.meshes.size(), triangles, set.placements.size(), set.library.materials.size(),
                           set.library.side);
}

} // namespace qv
