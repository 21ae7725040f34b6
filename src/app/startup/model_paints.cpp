#include "app/startup/model_paints.h"
#include "base/format_text.h"

#include "app/startup/paint_materials.h"
#include "app/startup/paint_times.h"
#include "base/fnv64.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace qv {

namespace {

uint32_t pageKeyOf(uint16_t tpage)
{
    return uint32_t(tpage & 15) * 64 | uint32_t(pageRow(tpage)) << 16;
}

// The page with the greatest count, the first met on a tie.
uint32_t mostCounted(const std::vector<std::pair<uint32_t, uint64_t>>& counts)
{
    const auto best = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return best->first;
}

void countPage(std::vector<std::pair<uint32_t, uint64_t>>& counts, uint32_t page, uint64_t count)
{
    auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == page; });
    if (at == counts.end())
        counts.emplace_back(page, count);
    else
        at->second += count;
}

} // namespace

ModelPaints::ModelPaints(std::string cacheFolder, Painter painter)
    : cacheFolder_(std::move(cacheFolder)), painter_(painter ? std::move(painter) : Painter(paintMaterials))
{}

void ModelPaints::startPaint(const std::shared_ptr<const ModelAsset>& asset, const std::shared_ptr<ModelPaint>& paint,
                             std::vector<SampledPalette>&& palettes)
{
    workers_.start(
        paint,
        [asset, paint, palettes = std::move(palettes), folder = cacheFolder_, archives = &archives_,
         painter = painter_] { return painter(*asset, palettes, folder, archives, *paint); },
        "its painting");
}

std::shared_ptr<const ModelPaint> ModelPaints::update(const std::shared_ptr<const ModelAsset>& asset,
                                                      uint64_t objectKey, uint32_t instanceNumber,
                                                      const std::vector<PaletteSample>& samples, const uint16_t* vram,
                                                      size_t vramWords, double now, std::string& status)
{
    status.clear();
    if (!asset || !vram)
        return nullptr;
    const std::vector<ModelAsset::MaterialInfo>& materials = asset->materials;
    std::vector<std::pair<uint32_t, uint64_t>> boundPages;
    for (const ModelAsset::MaterialInfo& material : materials)
        if (material.palette.valid)
            countPage(boundPages, pageKeyOf(material.palette.tpage), 1);
    if (boundPages.empty())
        return nullptr;

    Instance& instance = instances[{objectKey, instanceNumber}];
    const bool recent = instance.lastSeen >= 0.0 && now - instance.lastSeen <= paintRecentSeconds;
    instance.lastSeen = now;
    if (samples.empty()) {
        status = instance.paint ? "as it was last drawn (no primitive of its sampled a page this frame)"
                                : "its package's own colours (no primitive of its sampled a page)";
        return recent ? instance.paint : nullptr;
    }

    std::vector<std::pair<uint32_t, uint64_t>> sampledPages;
    for (const PaletteSample& s : samples)
        countPage(sampledPages, s.page, s.count);
    const uint32_t itsPage = mostCounted(sampledPages), packagePage = mostCounted(boundPages);
    const int32_t pageMove[2] = {int32_t(itsPage & 0xFFFF) - int32_t(packagePage & 0xFFFF),
                                 int32_t(itsPage >> 16) - int32_t(packagePage >> 16)};
    IslandPlacements& search = instance.search;
    search.placements.resize(materials.size());
    const uint64_t seed = (asset->serial ^ fnv64Start) * fnv64Prime;
    if (!recent) {
        std::fill(search.placements.begin(), search.placements.end(), Placement());
        search.moveKnown = false;
        search.cacheValid = false;
        instance.snapshotsValid = false;
    }
    const bool reused = search.cacheValid && sameSamples(search.lastSamples, samples);
    const PlacementOutcome outcome = reused ? search.cached
                                            : search_.placeIslands(search, *asset, samples, pageMove[0], pageMove[1]);

    // Each material's place in video memory this frame.
    const bool whole = vramWords >= vramWordsWhole;
    bool unchanged = whole && instance.snapshotsValid && instance.snapshots.size() == materials.size();
    instance.snapshots.resize(materials.size());
    std::vector<FramePlacement> placed(materials.size());
    uint32_t byPage = 0, notFound = 0, offPage = 0;
    std::string entries;
    for (size_t m = 0; m < materials.size(); ++m) {
        const ModelAsset::ConsolePalette& binding = materials[m].palette;
        if (!binding.valid)
            continue;
        const Placement& p = search.placements[m];
        FramePlacement& at = placed[m];
        Snapshot& snapshot = instance.snapshots[m];
        const bool onPackagePage = pageKeyOf(binding.tpage) == packagePage;
        if (p.placed && p.exact) {
            at = {true, p.texelDx, p.dy, p.clutX, p.clutY};
            entries += formatCut(64, " %zu %+d,%+d@%u,%u", m, p.texelDx, p.dy, unsigned(p.clutX), unsigned(p.clutY));
        } else {
            int32_t move[2] = {0, 0};
            bool checkOff = true;
            if (p.placed) {
                move[0] = p.pageDx;
                move[1] = p.pageDy;
            } else if (outcome.ownSamples) {
                if (onPackagePage) {
                    move[0] = pageMove[0];
                    move[1] = pageMove[1];
                    ++byPage;
                    checkOff = false;
                }
            } else if (outcome.moveKnown && onPackagePage) {
                move[0] = outcome.moveDx;
                move[1] = outcome.moveDy;
                ++byPage;
            } else {
                ++notFound;
                entries += formatCut(32, " %zu -", m);
                unchanged = unchanged && !snapshot.valid;
                snapshot = Snapshot();
                continue;
            }
            if (checkOff && (move[0] != pageMove[0] || move[1] != pageMove[1]))
                ++offPage;
            at = {true, move[0] * paintTexelsPerWord(binding.tpage), move[1], uint32_t(binding.clutX + move[0]),
                  uint32_t(binding.clutY + move[1])};
            entries += formatCut(48, " %zu page%+d,%+d", m, move[0], move[1]);
        }
        if (!whole)
            continue;
        snapshotWords(vram, vramWords, binding, at, scratchWords_);
        const bool same = snapshot.valid && snapshot.at.texelDx == at.texelDx && snapshot.at.dy == at.dy &&
                          snapshot.at.clutX == at.clutX && snapshot.at.clutY == at.clutY &&
                          snapshot.words == scratchWords_;
        if (!same) {
            unchanged = false;
            snapshot.valid = true;
            snapshot.at = at;
            snapshot.words.swap(scratchWords_);
        }
    }

    std::vector<SampledPalette> palettes;
    bool read = false;
    if (!unchanged) {
        hashSampledPalettes(seed, *asset, placed, vram, vramWords, palettes, instance.key, instance.differs);
        instance.snapshotsValid = whole;
        read = true;
    }
    if (!reused) {
        instance.detail =
            formatCut(360,
                      " (its page at %u,%u, the package's at %u,%u; islands placed by their own samples %u, with the "
                      "model's move %+d,%+d %u, as last found %u, by the page %u, not found %u; %u off the page; at",
                      itsPage & 0xFFFF, itsPage >> 16, packagePage & 0xFFFF, packagePage >> 16, outcome.placedBySamples,
                      outcome.moveDx, outcome.moveDy, outcome.placedByMove, outcome.asLastFound, byPage, notFound,
                      offPage) +
            entries + ")";
    }
    if (!instance.differs) {
        instance.paint.reset();
        const bool nothingPlaced = notFound != 0 && outcome.placedBySamples == 0 && outcome.placedByMove == 0 &&
                                   outcome.asLastFound == 0;
        status = std::string(nothingPlaced ? "its package's own colours: no island is where its primitives sample"
                                           : "its package's own colours: the palettes it samples are the package's") +
                 instance.detail;
        return nullptr;
    }

    const uint64_t key = instance.key;
    auto found = cache.find(key);
    if (found == cache.end()) {
        if (!read) {
            uint64_t again = 0;
            bool differs = false;
            hashSampledPalettes(seed, *asset, placed, vram, vramWords, palettes, again, differs);
        }
        auto paint = std::make_shared<ModelPaint>();
        paint->key = key;
        auto quick = std::make_shared<ModelPaint>();
        quick->key = key;
        quick->state.store(paintFromTexels(*asset, palettes, *quick) ? 1 : -1);
        found = cache.emplace(key, CacheEntry{paint, now, quick}).first;
        startPaint(asset, paint, std::move(palettes));
    }
    CacheEntry& entry = found->second;
    entry.lastUsed = now;
    const int32_t state = entry.paint->state.load();
    const std::string hex = formatCut(24, "%016" PRIX64, key);
    for (auto at = cache.begin(); at != cache.end();) {
        if (now - at->second.lastUsed > paintKeptSeconds && at->second.paint->state.load() != 0)
            at = cache.erase(at);
        else
            ++at;
    }
    // Instances unseen as long go with the cache, so the list does not grow with every
    // object the title ever drew.
    for (auto at = instances.begin(); at != instances.end();) {
        if (now - at->second.lastSeen > paintKeptSeconds)
            at = instances.erase(at);
        else
            ++at;
    }

    if (state == 0) {
        if (entry.quick && entry.quick->state.load() == 1) {
            instance.paint = entry.quick;
            status = "being made from the palettes it samples (paint " + hex + "); meanwhile " + entry.quick->message +
                     instance.detail;
            return entry.quick;
        }
        status = "being made from the palettes it samples (paint " + hex + "); its package's colours meanwhile" +
                 instance.detail;
        return recent ? instance.paint : nullptr;
    }
    entry.quick.reset();
    if (state < 0) {
        status = "not made (paint " + hex + "): " + entry.paint->message + instance.detail;
        return nullptr;
    }
    instance.paint = entry.paint;
    status = "the palettes it samples (paint " + hex + "): " + entry.paint->message + instance.detail;
    return entry.paint;
}

} // namespace qv
