#include "render/capture/mesh_identity.h"

#include <algorithm>
#include <unordered_map>

#include "console/draw_cmd.h"
#include "render/capture/scene_capture.h"

namespace qv {

namespace {

constexpr uint64_t hashBasis = 0xcbf29ce484222325ull;

// One FNV-1a step over a whole value rather than its bytes.
uint64_t mix(uint64_t h, uint64_t value)
{
    return (h ^ value) * 0x100000001b3ull;
}

uint64_t faceHash(const SceneCapture& capture, const CaptureLink& link, const std::vector<DrawCmd>& commands)
{
    uint64_t h = hashBasis;
    for (uint32_t v = 0; v < link.count; ++v) {
        const CaptureVertex& record = capture.recordAt(link.chosen[v]);
        h = mix(h, uint16_t(record.x));
        h = mix(h, uint16_t(record.y));
        h = mix(h, uint16_t(record.z));
    }
    h = mix(h, link.count);
    if (link.command < commands.size()) {
        const DrawCmd& cmd = commands[link.command];
        h = mix(h, cmd.depth);
        if (cmd.textureUpload != 0 && cmd.textureUpload < capture.uploads.size())
            h = mix(h, capture.uploads[cmd.textureUpload].hash);
        h = mix(h, cmd.paletteHash);
    }
    return h;
}

struct MeshFaces {
    std::vector<uint64_t> hashes;
    uint32_t firstCommand = 0;
};

} // namespace

void MeshIdentity::update(SceneCapture& capture, const std::vector<DrawCmd>& commands)
{
    std::unordered_map<uint32_t, MeshFaces> byKey;
    bool anyExact = false;
    for (CaptureLink& link : capture.links) {
        link.face = 0;
        link.mesh = 0;
        if (!link.linked || link.count == 0 || !capture.hasRecord(link.chosen[0]))
            continue;
        bool recorded = true;
        for (uint32_t v = 0; v < link.count; ++v)
            recorded = recorded && capture.hasRecord(link.chosen[v]);
        if (!recorded)
            continue;
        anyExact = true;
        link.face = faceHash(capture, link, commands);
        const uint32_t depth = link.chosen[0] >> 30;
        const uint32_t key = depth << 24 | (capture.recordAt(link.chosen[0]).transform & 0xFFFFFF);
        MeshFaces& mesh = byKey[key];
        if (mesh.hashes.empty())
            mesh.firstCommand = link.command;
        mesh.hashes.push_back(link.face);
    }
    if (!anyExact)
        return;

    meshes.clear();
    faces = facesDrawnBefore = meshCount = meshesDrawnBefore = 0;
    frame = capture.captureFrame;
    std::unordered_set<uint64_t> newFaces;
    std::unordered_set<uint64_t> newMeshes;
    std::unordered_map<uint32_t, uint64_t> meshOfKey;
    for (auto& [key, found] : byKey) {
        std::sort(found.hashes.begin(), found.hashes.end());
        Mesh mesh;
        mesh.transform = key;
        mesh.hash = hashBasis;
        for (uint64_t face : found.hashes) {
            mesh.hash = mix(mesh.hash, face);
            if (lastFaces.count(face))
                ++mesh.facesDrawnBefore;
            newFaces.insert(face);
        }
        mesh.faces = uint32_t(found.hashes.size());
        mesh.drawnBefore = lastMeshes.count(mesh.hash) != 0;
        mesh.firstCommand = found.firstCommand;
        newMeshes.insert(mesh.hash);
        faces += mesh.faces;
        facesDrawnBefore += mesh.facesDrawnBefore;
        ++meshCount;
        meshesDrawnBefore += mesh.drawnBefore ? 1 : 0;
        meshOfKey[key] = mesh.hash;
        meshes.push_back(mesh);
    }
    std::sort(meshes.begin(), meshes.end(), [](const Mesh& a, const Mesh& b) { return a.faces > b.faces; });
    for (CaptureLink& link : capture.links) {
        if (link.face == 0)
            continue;
        const uint32_t key = (link.chosen[0] >> 30) << 24 | (capture.recordAt(link.chosen[0]).transform & 0xFFFFFF);
        link.mesh = meshOfKey[key];
    }
    lastFaces.swap(newFaces);
    lastMeshes.swap(newMeshes);
}

} // namespace qv
