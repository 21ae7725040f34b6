// The mesh report of the scene command: the face and mesh names of the last drawing frame,
// and which of them that frame drew again.

#include "app/debug/debug_scene.h"
#include "app/debug/debug_server.h"
#include "app/debug/debug_words.h"

namespace qv {

void sceneMeshes(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    uint64_t shown = 12;
    if (words.size() > 2 && !parseNumber(words[2], &shown)) {
        err = "scene meshes [N]";
        return;
    }
    const MeshIdentity& identity = view.server.meshIdentity;
    if (identity.meshCount == 0) {
        out += "no drawing frame has ended since the capture was attached\n";
        return;
    }
    appendLine(out,
               "frame %llu: %u meshes (%u with the same face set as on the previous drawing frame), %u faces (%u "
               "drawn then too)",
               (unsigned long long)identity.frame, identity.meshCount, identity.meshesDrawnBefore, identity.faces,
               identity.facesDrawnBefore);
    appendLine(out, "  %-10s %-6s %-6s %-6s %-18s %s", "xform", "faces", "seen", "first", "mesh", "recurred");
    for (std::size_t i = 0; i < identity.meshes.size() && i < shown; ++i) {
        const MeshIdentity::Mesh& mesh = identity.meshes[i];
        appendLine(out, "  %u:%-8u %-6u %-6u %-6u %016llx %s", mesh.transform >> 24 & 3, mesh.transform & 0xFFFFFF,
                   mesh.faces, mesh.facesDrawnBefore, mesh.firstCommand, (unsigned long long)mesh.hash,
                   mesh.drawnBefore ? "yes" : "no");
    }
}

} // namespace qv
