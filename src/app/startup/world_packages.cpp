#include "app/startup/world_packages.h"

#include "app/startup/model_package_files.h"

#include "model/model_asset.h"
#include "model/model_registry.h"
#include "model/scheme_choice.h"

#include <algorithm>

namespace qv {

namespace {

// A vertex carried by a column-major node matrix.
Vector3 placed(const std::array<double, 16>& m, const float* p)
{
    Vector3 out;
    for (int a = 0; a < 3; ++a)
        out[a] = m[a] * p[0] + m[4 + a] * p[1] + m[8 + a] * p[2] + m[12 + a];
    return out;
}

// Whether a piece's node exists and is drawn at the finest level or at every level.
bool finest(const ModelAsset& model, const ModelAsset::Piece& piece)
{
    return piece.node >= 0 && size_t(piece.node) < model.nodes.size() &&
           model.nodes[size_t(piece.node)].effectiveLevel <= 0;
}

class PackageView final : public WorldPackage {
public:
    PackageView(ModelPackages::Entry entry, HostWorldPackages& owner) : entry_(std::move(entry)), owner_(owner) {}

    const std::string& name() const override { return entry_->name; }
    int32_t state() const override { return entry_->state.load(); }
    int32_t wait(int64_t timeoutNs) override { return entry_->wait(std::chrono::nanoseconds(timeoutNs)); }
    std::string reason() const override { return state() < 0 ? entry_->error : std::string(); }
    double unitsPerMetre() const override { return loaded() ? entry_->description.unitsPerMetre : 0.0; }
    Vector3 origin() const override
    {
        if (!loaded())
            return {};
        const float* o = entry_->description.origin;
        return {o[0], o[1], o[2]};
    }
    float colourScale() const override { return loaded() ? entry_->description.colourScale : 1.0f; }
    uint64_t modelIdentity() const override { return loaded() && entry_->asset ? entry_->asset->serial : 0; }
    const BodyMesh* bodyMesh() const override
    {
        return loaded() && entry_->asset ? &owner_.meshOf(entry_->asset) : nullptr;
    }
    const PackageControls* controls() const override
    {
        return loaded() && entry_->asset ? &owner_.controlsOf(*entry_) : nullptr;
    }
    const std::vector<PackageLamp>& lamps() const override
    {
        static const std::vector<PackageLamp> none;
        return loaded() && entry_->asset ? owner_.lampsOf(*entry_) : none;
    }
    const std::vector<PackageStreakSet>& streakSets() const override
    {
        static const std::vector<PackageStreakSet> none;
        return loaded() && entry_->asset ? owner_.streaksOf(*entry_).first : none;
    }
    const std::vector<PackageFlareSet>& flareSets() const override
    {
        static const std::vector<PackageFlareSet> none;
        return loaded() && entry_->asset ? owner_.streaksOf(*entry_).second : none;
    }
    const PackageFolder* folder() const override
    {
        return loaded() ? packageFolderOf(entry_->description.source.get()) : nullptr;
    }
    std::shared_ptr<const ModelPackage> drawable() const override
    {
        return loaded() && entry_->asset ? owner_.drawableOf(*entry_) : nullptr;
    }
    bool pickLivery(const BodyPaintAsk& ask, std::shared_ptr<const ModelPaint>& paint, std::string& status) override
    {
        paint.reset();
        return loaded() && owner_.pickLivery(*entry_, ask, paint, status);
    }
    std::shared_ptr<const ModelPaint> updatePaint(const BodyPaintAsk& ask, std::string& status) override
    {
        return loaded() ? owner_.updatePaint(*entry_, ask, status) : nullptr;
    }
    bool prepareLivery(const std::string& livery, double clock) override
    {
        return loaded() && owner_.prepareLivery(*entry_, livery, clock);
    }

private:
    // The loading thread writes the package before its state leaves 0.
    bool loaded() const { return entry_->state.load() > 0; }

    ModelPackages::Entry entry_;
    HostWorldPackages& owner_;
};

} // namespace

BodyMesh bodyMeshOf(const ModelAsset& model)
{
    BodyMesh mesh;
    const std::vector<std::array<double, 16>> world = model.nodeWorldMatrices();
    mesh.nodes.resize(model.nodes.size());
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        mesh.nodes[n].name = model.nodes[n].name;
        mesh.nodes[n].parent = model.nodes[n].parent;
        mesh.nodes[n].local = model.nodes[n].local;
    }
    for (const ModelAsset::Piece& piece : model.pieces) {
        if (!finest(model, piece) || piece.firstVertex < 0 || piece.vertexCount < 0 ||
            size_t(piece.firstVertex) + size_t(piece.vertexCount) > model.vertices.size())
            continue;
        std::vector<Vector3>& out = mesh.nodes[size_t(piece.node)].vertices;
        for (int32_t v = 0; v < piece.vertexCount; ++v)
            out.push_back(placed(world[size_t(piece.node)], model.vertices[size_t(piece.firstVertex + v)].position));
    }
    return mesh;
}

std::vector<std::array<Vector3, 3>> groundTrianglesOf(const ModelAsset& model)
{
    std::vector<std::array<Vector3, 3>> triangles;
    const std::vector<std::array<double, 16>> world = model.nodeWorldMatrices();
    for (const ModelAsset::Piece& piece : model.pieces) {
        if (!finest(model, piece) || piece.firstIndex < 0 || piece.indexCount < 0 ||
            size_t(piece.firstIndex) + size_t(piece.indexCount) > model.indices.size())
            continue;
        const std::array<double, 16>& m = world[size_t(piece.node)];
        for (int32_t i = 0; i + 3 <= piece.indexCount; i += 3) {
            const uint32_t* corner = &model.indices[size_t(piece.firstIndex + i)];
            if (std::any_of(corner, corner + 3, [&](uint32_t v) { return v >= model.vertices.size(); }))
                continue;
            triangles.push_back({placed(m, model.vertices[corner[0]].position),
                                 placed(m, model.vertices[corner[1]].position),
                                 placed(m, model.vertices[corner[2]].position)});
        }
    }
    return triangles;
}

std::shared_ptr<WorldPackage> HostWorldPackages::view(ModelPackages::Entry entry)
{
    return std::make_shared<PackageView>(std::move(entry), *this);
}

std::shared_ptr<WorldPackage> HostWorldPackages::request(const std::string& name)
{
    return view(packages_.request(name));
}

std::shared_ptr<WorldPackage> HostWorldPackages::requestQueued(const std::string& name)
{
    return view(packages_.enqueue(name));
}

std::vector<std::shared_ptr<const ModelPackage>> HostWorldPackages::takeFinished()
{
    std::vector<std::shared_ptr<const ModelPackage>> finished;
    for (const ModelPackages::Entry& entry : packages_.ready())
        if (finished_.insert(entry).second && entry->asset)
            finished.push_back(drawableOf(*entry));
    return finished;
}

bool HostWorldPackages::readRegistry(const std::string& path, WorldRegistry& out, std::string& reason)
{
    ModelRegistry registry;
    if (!registry.load(path)) {
        reason = registry.notes.empty() ? "it cannot be read" : registry.notes.front();
        return false;
    }
    out = WorldRegistry{};
    for (const ModelRegistry::Entry& entry : registry.entries)
        out.entries.push_back({entry.name, entry.key, entry.modernPackage, entry.advancedPackage});
    out.axesStated = registry.axes.given;
    for (int i = 0; i < 3; ++i) {
        out.axes.axis[i] = registry.axes.axis[i];
        out.axes.sign[i] = registry.axes.sign[i];
    }
    return true;
}

const BodyMesh& HostWorldPackages::meshOf(const std::shared_ptr<const ModelAsset>& model)
{
    auto& kept = meshes_[model->serial];
    if (!kept.first) {
        kept.first = model;
        kept.second = bodyMeshOf(*model);
    }
    return kept.second;
}

const PackageControls& HostWorldPackages::controlsOf(const ModelPackages::Package& package)
{
    const auto [at, made] = controls_.try_emplace(package.asset->serial);
    PackageControls& out = at->second;
    if (!made)
        return out;
    for (const AircraftDescription::Control& control : package.description.controls)
        out.controls.push_back({control.name, control.rest});
    for (const AircraftDescription::Drive& drive : package.description.drives) {
        if (drive.kind == AircraftDescription::Parameter)
            out.drives.push_back({drive.target, drive.parameter, drive.control, drive.inputs, drive.outputs});
    }
    for (const ModelAsset::MaterialInfo& material : package.asset->materials)
        out.materials.push_back(material.name);
    return out;
}

const std::vector<PackageLamp>& HostWorldPackages::lampsOf(const ModelPackages::Package& package)
{
    const auto [at, made] = lamps_.try_emplace(package.asset->serial);
    std::vector<PackageLamp>& out = at->second;
    if (!made)
        return out;
    for (const AircraftDescription::Lamp& lamp : package.description.lamps) {
        PackageLamp l;
        l.name = lamp.name;
        l.node = lamp.node;
        l.table = lamp.table;
        l.control = lamp.control;
        std::copy(std::begin(lamp.position), std::end(lamp.position), l.at.begin());
        std::copy(std::begin(lamp.axis), std::end(lamp.axis), l.axis.begin());
        std::copy(std::begin(lamp.up), std::end(lamp.up), l.up.begin());
        l.width = lamp.size[0];
        l.height = lamp.size[1];
        std::copy(std::begin(lamp.colour), std::end(lamp.colour), l.colour.begin());
        l.reach = lamp.reach;
        l.values = lamp.inputs;
        l.candelas = lamp.candelas;
        out.push_back(std::move(l));
    }
    return out;
}

const std::pair<std::vector<PackageStreakSet>, std::vector<PackageFlareSet>>&
HostWorldPackages::streaksOf(const ModelPackages::Package& package)
{
    const auto [at, made] = streaks_.try_emplace(package.asset->serial);
    auto& [streaks, flares] = at->second;
    if (!made)
        return at->second;
    for (const ModelAsset::StreakSet& set : package.asset->streakSets) {
        PackageStreakSet s;
        s.node = set.node;
        s.control = set.control;
        std::copy(std::begin(set.colour), std::end(set.colour), s.colour.begin());
        s.decay = set.decay;
        s.steps = set.steps;
        s.cueA = set.cueA;
        s.cueB = set.cueB;
        s.hasCue = set.hasCue;
        s.growth = set.growth;
        s.lag = set.lag;
        s.far = set.far;
        for (const ModelAsset::StreakRecord& record : set.records) {
            PackageStreakSet::Record r;
            std::copy(std::begin(record.centre), std::end(record.centre), r.centre.begin());
            for (size_t f = 0; f < 3; ++f)
                std::copy(std::begin(record.fins[f]), std::end(record.fins[f]), r.fins[f].begin());
            s.records.push_back(r);
        }
        streaks.push_back(std::move(s));
    }
    for (const ModelAsset::FlareSet& set : package.asset->flareSets) {
        PackageFlareSet f;
        f.node = set.node;
        f.control = set.control;
        std::copy(std::begin(set.colour), std::end(set.colour), f.colour.begin());
        f.rim = set.rim;
        f.far = set.far;
        f.points = set.points;
        flares.push_back(std::move(f));
    }
    return at->second;
}

std::shared_ptr<const ModelPackage> HostWorldPackages::drawableOf(const ModelPackages::Package& package)
{
    std::shared_ptr<const ModelPackage>& kept = drawables_[package.asset->serial];
    if (!kept) {
        auto made = std::make_shared<ModelPackage>();
        made->name = package.name;
        made->found = true;
        made->archivePath = package.archivePath;
        made->shadowedFolder = package.shadowedFolder;
        made->asset = package.asset;
        made->description = package.description;
        made->hasDescription = package.hasDescription;
        made->problems = package.problems;
        kept = std::move(made);
    }
    return kept;
}

const std::vector<std::array<Vector3, 3>>* HostWorldPackages::groundTriangles(const StageFrame::Scenery& scenery,
                                                                              uint64_t& identity)
{
    if (!scenery.package || !scenery.package->asset)
        return nullptr;
    const std::shared_ptr<const ModelAsset> model = scenery.package->asset;
    identity = model->serial;
    auto& kept = grounds_[model->serial];
    if (!kept.first) {
        kept.first = model;
        kept.second = groundTrianglesOf(*model);
    }
    return &kept.second;
}

bool HostWorldPackages::pickLivery(const ModelPackages::Package& package, const BodyPaintAsk& ask,
                                   std::shared_ptr<const ModelPaint>& paint, std::string& status)
{
    liveries_.enabled = ask.liveries;
    const std::vector<PaletteSample> samples = ask.texels ? paletteSamples(*ask.texels) : std::vector<PaletteSample>();
    return liveries_.pickLivery(package.asset, package.description, ask.modelKey, uint32_t(ask.bodyId), ask.livery,
                                samples, ask.vram, ask.vramWords, ask.clock, ask.wait, paint, status);
}

std::shared_ptr<const ModelPaint> HostWorldPackages::updatePaint(const ModelPackages::Package& package,
                                                                 const BodyPaintAsk& ask, std::string& status)
{
    const std::vector<PaletteSample> samples = ask.texels ? paletteSamples(*ask.texels) : std::vector<PaletteSample>();
    return paints_.update(package.asset, ask.modelKey, uint32_t(ask.bodyId), samples, ask.vram, ask.vramWords,
                          ask.clock, status);
}

bool HostWorldPackages::prepareLivery(const ModelPackages::Package& package, const std::string& livery, double clock)
{
    if (!package.asset)
        return false;
    const AircraftDescription::Livery* found = findLiveryBySelect(package.description, livery);
    if (!found || !found->isFolder)
        return false;
    // A livery's read is found before it is started again.
    static_cast<void>(liveries_.startRead(package.asset, package.description, *found, clock));
    return true;
}

} // namespace qv
