#pragma once
// The modern models a ground folder's "structures" sub-folder stands on the advanced ground in
// place of the title's own buildings: structures.txt's models and placements, read with their
// material library, each model turned, mirrored and scaled into ranges of drawn vertices.

#include "world/terrain/structure_library.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {

struct TerrainGround;
struct TerrainSet;

// A vertex of a structure's model as the model reader gives it, in the model's own space.
struct StructureMeshVertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 1, 0};
    float uv[2] = {0, 0};
    uint32_t colour = 0xFFFFFFFF;
    int32_t material = 0; // into the library's materials
};

struct StructureMesh {
    std::string name;
    std::string folder;
    std::vector<std::vector<StructureMeshVertex>> levels; // three vertices a triangle, finest first
    std::vector<std::string> missingMaterials;            // named by the model, lacking in the library
};

// Reads a structure's model (FOLDER/model.gltf), its materials looked up among the library's
// names. The model side of the program provides it.
class StructureModelSource {
public:
    virtual ~StructureModelSource() = default;
    [[nodiscard]] virtual bool readModel(const std::string& folder, const std::vector<std::string>& materials,
                                         StructureMesh& mesh, std::string& reason) = 0;
};

// A map cell a placement stands on and the kind it must hold; `slot` is its cut's (0 none).
struct StructureCell {
    uint32_t column = 0;
    uint32_t row = 0;
    uint32_t kind = 0;
    uint32_t slot = 0;
};

struct StructurePlacement {
    uint32_t model = 0;
    double x = 0; // world units
    double z = 0;
    float alt = 0;     // above the title's zero
    uint32_t turn = 0; // quarter turns
    bool mirror = false;
    float box[4] = {0, 0, 0, 0}; // x0, z0, x1, z1: the ground whose title buildings it replaces
    float cutDepth = 0;
    bool hasCut = false;
    std::vector<StructureCell> cells;
    bool standing = false;
    uint32_t firstRange = 0;              // its levels of detail follow in order
    float bounds[6] = {0, 0, 0, 0, 0, 0}; // world box: min x, y, z, max x, y, z
    uint32_t line = 0;                    // in structures.txt
};

// One level of detail of a model at one turn and mirror.
struct StructureRange {
    uint32_t model = 0;
    uint32_t turn = 0;
    uint32_t lod = 0;
    bool mirror = false;
    uint32_t first = 0; // vertices
    uint32_t count = 0;
    float box[6] = {0, 0, 0, 0, 0, 0}; // min x, y, z, max x, y, z in the turned, scaled frame
};

// A drawn vertex: position in the title's units (y down), u, v, -1 - the material (below 0,
// where the title's building vertices hold a page), the dust flag, the colour's bits, the
// normal and 0.
struct StructureDrawVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float material = -1;
    float dust = 0;
    uint32_t colour = 0;
    float nx = 0, ny = 0, nz = 0;
    float pad = 0;
};
static_assert(sizeof(StructureDrawVertex) == 48);

// A placement's box about the centre of a cell of a kind, as the kind's building quads are
// cut under it.
struct KindCut {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    float depth = 0;

    bool operator==(const KindCut&) const = default;
};

// A standing structure's mesh to draw at its distance: the placement, the mesh (its first plus
// the level) and, in a cross-fade, how far it has gone and whether this is the coarser mesh.
struct StructureLod {
    uint32_t placement = 0;
    uint32_t mesh = 0;
    float fade = 0;
    bool second = false;

    bool operator==(const StructureLod&) const = default;
};

// An entry of the structures' building kinds: the first of its drawn vertices and their
// count, one a range, as the ground's building kinds give each kind's.
struct StructureKindEntry {
    uint64_t index = 0;
    uint32_t value = 0;

    bool operator==(const StructureKindEntry&) const = default;
};

// The distinct cuts one kind can carry: a quad's tag and a cell's mask hold a slot each.
constexpr size_t kMostKindCuts = 24;

struct StructureSet {
    std::string folder; // the ground folder + "/structures"
    std::string status; // the summary when read, else a text beginning "none"
    bool loaded = false;
    float metresPerUnit = 0;
    StructureLibrary library;
    std::vector<StructureMesh> meshes; // one a model line, in file order
    std::vector<std::vector<float>> lodDistances;
    std::vector<uint32_t> dust;
    std::vector<StructurePlacement> placements;
    std::vector<StructureRange> ranges;
    std::vector<StructureDrawVertex> vertices;
    std::map<uint32_t, std::vector<KindCut>> kindCuts; // by tile kind
    uint32_t taggedQuads = 0;
    uint32_t stoodCount = 0;
    bool cut = false;
    std::vector<std::string> notes;

    // Tags, in the ground's building meshes, the quads each placement replaces (the colour
    // word's top byte: the slot of the kind's cut, 0xFF none) and gives the cells their slots.
    void cutKinds(const TerrainSet& terrain, TerrainGround& ground);
    // Stands the placements whose cells hold their kinds (none unless `draw`), and gives each of
    // the ground's building cells the mask of the cuts standing on it.
    void stand(const TerrainSet& terrain, TerrainGround& ground, bool draw);
    // Appends the level of detail of a placement seen from `metres` away: one mesh, or the two
    // meshes of a cross-fade when the distance lies within 8 % of a level's change.
    void chooseLod(uint32_t placement, double metres, std::vector<StructureLod>& out) const;
    // The kind entries of the drawn vertices: one a range, in the ranges' order.
    std::vector<StructureKindEntry> kindEntries() const;
};

// Reads GROUND/structures/structures.txt, its library and its models into `set`; what came of
// it is in the set's status, and `loaded` when it was read whole.
void readStructuresTxt(const std::string& groundFolder, StructureSet& set, StructureModelSource& models);

} // namespace qv
