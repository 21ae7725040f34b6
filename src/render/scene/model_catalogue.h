#pragma once

// What the frame's model placement needs of the title's model registry and the model
// packages: an entry by its key with its package names, stations and leave, and a
// package's state and measures by name. The host implements it over the model packages,
// which the frame builder does not reach itself.

#include "core/scene_parts.h"
#include "cpu/gte_light_setup.h"
#include "render/model_pass/frame_exhausts.h"
#include "render/scene/placement_pose.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class ModelDrawFiller;
class TitleModule;
struct CaptureTransform;
struct SmokeTrail;
struct ModelAssetView;
struct ModelPackage;
struct ModelPaintView;
struct PaintArea;

struct RegistryEntry {
    struct Station {
        uint16_t number = 0;
        std::string node;
        std::string entry;
    };

    std::string name;
    uint64_t key = 0;
    std::string modernPackage;
    std::string advancedPackage;
    std::vector<std::string> moreModern;
    std::vector<std::string> moreAdvanced;
    std::vector<Station> stations;
    float leaveSeconds = 0.0f; // 0: a body never starts at a station
    float reach = 0.0f;        // metres within which a station is found
    uint32_t parts = 0;        // bit p: the entry's models draw scene part p themselves

    // The entry's parts whose rows show the effect: the exhausts and flames its models
    // draw, the glows of their lit emitters, the smoke their motors make.
    uint32_t dropsOfKind(ObjectEffect kind) const;
};

struct CataloguePackage {
    int32_t state = 0; // 0 loading, below 0 failed, above 0 loaded
    std::string reason;
    float unitsPerMetre = 0.0f; // 0: the stage's own units
    float originMetres[3] = {};
};

// A package the catalogue asked for, as the reports list it: its state (as a
// CataloguePackage's), the problems of its read, the archive it was read from (empty: a
// folder) and the folder that archive stands for (empty: none).
struct CataloguePackageRecord {
    std::string name;
    int32_t state = 0;
    std::vector<std::string> problems;
    std::string archive;
    std::string standsFor;
    std::vector<std::string> textures; // the notes of its model's textures, once they are made
};

// A model the frame poses through its package: its pose, the values its controls keep
// across frames, the title's named values, and the camera its level of detail is judged
// from (its place, its forward axis, the lens H and the display's height).
struct ModelPoseAsk {
    std::string package;
    std::string entry;
    ModelPose pose;
    bool titleValues = false; // the title handed values for the entry's binds
    std::vector<std::pair<std::string, float>> named;
    double seconds = 0.0;  // the controls advance by this much
    bool restart = false;  // the controls start again from where the entry puts them
    bool fromRest = false; // a body: its controls start at their rest
    // A body's flight, which the entry's binds read: velocity in world units a second, the
    // seconds since it appeared and its flags (bit 0 burning).
    struct BodyState {
        bool given = false;
        float velocity[3] = {};
        float life = -1.0f;
        uint32_t flags = 0;
    } body;
    float cameraPosition[3] = {};
    float cameraForward[3] = {0, 0, 1};
    float lens = 0.0f;
    float displayHeight = 240.0f;
    // The frame's transforms with the GTE's light the title set under each, the object's
    // transform among them, and the title, which says which commands take no vertex
    // colour; no transforms: no console light.
    const std::vector<CaptureTransform>* transforms = nullptr;
    uint32_t transform = 0;
    TitleModule* title = nullptr;
};

// One of a posed model's emitters as its package defines it: its place and direction in
// model units, how strongly its control drives it this frame, whether it smokes, its glow,
// its light and the flash it gives when it starts.
struct ModelEmitter {
    uint32_t index = 0;
    float place[3] = {};
    float direction[3] = {0, 0, -1};
    float strength = 0.0f;
    bool smoke = false;
    float glowSize = 0.0f;   // the flame's length along the direction, model units
    float glowRadius = 0.0f; // the flame's radius at its base, model units
    float glow[3] = {};
    float intensity = 0.0f;
    float light[3] = {};
    float reach = 0.0f;
    float flashTime = 0.0f;
};

struct ModelPoseAnswer {
    std::vector<std::pair<std::string, float>> controls; // every control after advancing
    int32_t level = 0;
    int32_t fadeLevel = -1;
    float fade = 0.0f;
    int32_t shadowLevel = -1;        // the level its description gives its shadows and reflections; -1 none
    bool exhausts = false;           // the model draws its own exhaust jets
    std::vector<PlacedExhaust> jets; // its exhaust jets this frame, in model units
    std::vector<ModelEmitter> emitters;
    // The console light in the world: one row a light, their colours and the back colour;
    // the GTE operation (0 none), the operations counted under the transform, those under
    // another light, and the names of what differed in those.
    float lightMatrix[9] = {};
    float colourMatrix[9] = {};
    float backColour[3] = {};
    uint8_t lightOp = 0;
    uint32_t opsCounted = 0;
    uint32_t opsOtherLight = 0;
    std::string otherLight;
    // Fills each primitive's draw block of the posed model (its morph weights among it);
    // held by the frame's models while they are drawn. None: the pass's defaults.
    std::shared_ptr<const ModelDrawFiller> filler;
};

// What a placed model is painted by: its package and entry, the object's model key and id,
// the livery the title names (may be empty), the texture windows its primitives sampled,
// whether liveries are worn (debug.liveries), and the title's seconds.
struct PaintAsk {
    std::string package;
    std::string entry;
    uint64_t modelKey = 0;
    uint32_t objectId = 0;
    std::string livery;
    const std::vector<PaintArea>* sampled = nullptr;
    bool liveries = true;
    double seconds = 0.0;
    // The console's video memory the samples are read from; none: only a named livery fits.
    const uint16_t* vram = nullptr;
    size_t vramWords = 0;
};

// The paint chosen for a model (none: the package's own), the livery it wears (negative
// none) and the words that say where it came from.
struct PaintAnswer {
    std::shared_ptr<const ModelPaintView> paint;
    int32_t livery = -1;
    std::string status;
};

// One smoke source of the frame: the trail it feeds (a model's key with the emitter's
// index), where it is and points in the world, its strength, and the package and emitter
// whose smoke it lays at the package's scale.
struct TrailAsk {
    uint64_t key = 0;
    double position[3] = {};
    float direction[3] = {};
    float strength = 0.0f;
    std::string package;
    uint32_t emitter = 0;
    float unitsPerMetre = 1.0f;
    bool worldColour = false; // it takes the world's colour
    float colour[3] = {1, 1, 1};
};

class ModelCatalogue {
public:
    virtual ~ModelCatalogue() = default;
    virtual bool hasRegistry() const = 0;
    // The registry's entries; by default none.
    virtual size_t entryCount() const;
    // Whether the registry says how the title's object axes lie in a model's, and how. By
    // default it does not.
    virtual bool axesGiven() const;
    virtual const ObjectAxes& axes() const;
    // The notes the registry's reading left, in order; by default none.
    virtual std::vector<std::string> registryNotes() const;
    // Every package asked for, ascending by name; by default none.
    virtual std::vector<CataloguePackageRecord> packageRecords() const;
    // The first entry with the key; null when none.
    virtual const RegistryEntry* entryForKey(uint64_t key) const = 0;
    // The entry with the name; null when none.
    virtual const RegistryEntry* entryForName(const std::string& name) const = 0;
    // The node's matrix in the package's model (4x4, column-major); false when the model
    // has no node of that name.
    virtual bool findNode(const std::string& package, const std::string& node, double matrix[16]) const = 0;
    // The package by name, asked to load when it is not yet known.
    virtual const CataloguePackage& packageFor(const std::string& name) = 0;
    // Which of two or more candidate packages paints the object as the title drew it, by
    // the palettes its draws were read through (sampled); the previous choice (-1 none) is
    // kept when it still fits. status says why. By default the previous one, else the first.
    virtual int32_t pickScheme(const std::vector<std::string>& candidates, int32_t previous,
                               const std::vector<uint64_t>& sampled, std::string& status);
    // Poses the model by its package: values are its controls, kept by the caller across
    // frames (made anew when they do not fit the package). By default nothing is posed and
    // the finest level is drawn.
    virtual void poseModel(const ModelPoseAsk& ask, std::vector<float>& values, ModelPoseAnswer& out);
    // Lays the frame's smoke into the trails kept across frames and ages them to seconds;
    // live gets every trail still showing. By default there are no trails.
    virtual void advanceTrails(double seconds, const std::vector<TrailAsk>& asks, std::vector<SmokeTrail>& live);
    // The package's model as the model passes read it, lent until the package goes; null
    // while it has none to lend. By default none.
    virtual const ModelAssetView* lendAsset(const std::string& package);
    // The model of the stage's scenery item read from the path (package: what the stage read
    // there, none while it has not), lent as lendAsset lends a package's; null while it has
    // none. By default none.
    virtual const ModelAssetView* lendScenery(const std::string& path, const ModelPackage* package);
    // The livery the model wears when one is chosen (the title's, else one holding the
    // sampled colours); false leaves the paint to paintFromSamples. By default none.
    virtual bool pickLivery(const PaintAsk& ask, PaintAnswer& out);
    // The paint made from the sampled colours over the package's own. By default none.
    virtual void paintFromSamples(const PaintAsk& ask, PaintAnswer& out);
};

// Why the named package cannot be drawn ("" when it can, with the package), in the words
// the reports print; mode names the mode for a missing name.
std::string packageStatus(ModelCatalogue& catalogue, const std::string& name, int32_t mode,
                          const CataloguePackage*& package);

// World units a metre: the package's own, else from the frame's metres a unit; 0 when
// neither says.
float unitsPerMetre(const CataloguePackage& package, float metresPerUnit);

} // namespace qv
