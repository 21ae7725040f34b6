#include "app/startup/livery_picker.h"

#include "app/startup/paint_times.h"
#include "base/fnv64.h"
#include "model/sampled_palette.h"
#include "model/scheme_choice.h"
#include "render/frame/scene_resolve.h"

#include <algorithm>
#include <chrono>

namespace qv {

namespace {

constexpr uint64_t readBudget = 256ull << 20;
constexpr int longestWaitMs = 30000;

uint64_t readKey(uint64_t serial, const std::string& name)
{
    uint64_t hash = fnv64Start;
    for (unsigned char c : name)
        hash = fnv64Step(hash, c);
    return (serial * fnv64Prime) ^ hash;
}

uint64_t readBytes(const ModelPaint& paint)
{
    if (paint.state.load() != 1)
        return 0;
    uint64_t bytes = 0;
    for (const BlockTexture& texture : paint.textures)
        for (const std::vector<uint8_t>& level : texture.mips)
            bytes += level.size();
    return bytes;
}

} // namespace

std::vector<uint64_t> sampledPaletteHashes(const std::vector<PaletteSample>& samples, const uint16_t* vram,
                                           size_t vramWords)
{
    std::vector<uint64_t> hashes;
    if (!vram || vramWords < vramWordsWhole || samples.empty())
        return hashes;
    std::vector<std::pair<uint32_t, uint64_t>> pages; // page, count; first seen first
    for (const PaletteSample& s : samples) {
        auto at = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.first == s.page; });
        if (at == pages.end())
            pages.emplace_back(s.page, s.count);
        else
            at->second += s.count;
    }
    const auto main = std::max_element(pages.begin(), pages.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<uint32_t> seen;
    std::vector<uint16_t> clut;
    for (const PaletteSample& s : samples) {
        const uint32_t place = uint32_t(s.clutY) << 16 | s.clutX;
        if (s.page != main->first || std::find(seen.begin(), seen.end(), place) != seen.end())
            continue;
        seen.push_back(place);
        clut.resize(s.depth == 4 ? 16 : 256);
        for (size_t i = 0; i < clut.size(); ++i)
            clut[i] = vram[size_t(s.clutY % 512) * 1024 + (s.clutX + i) % 1024];
        const uint64_t hash = hashHalfwords(clut.data(), clut.size());
        if (std::find(hashes.begin(), hashes.end(), hash) == hashes.end())
            hashes.push_back(hash);
    }
    return hashes;
}

std::shared_ptr<ModelPaint> LiveryPicker::startRead(const std::shared_ptr<const ModelAsset>& asset,
                                                    const AircraftDescription& description,
                                                    const AircraftDescription::Livery& livery, double now)
{
    const auto key = std::make_pair(asset->serial, livery.name);
    auto found = reads.find(key);
    if (found != reads.end()) {
        found->second.lastUsed = now;
        return found->second.paint;
    }
    trimCache(now);
    auto paint = std::make_shared<ModelPaint>();
    paint->key = readKey(asset->serial, livery.name);
    reads[key] = {paint, now};
    workers_.start(
        paint,
        [asset, description, livery, paint, folder = cacheFolder_, archives = &archives_] {
            return loadLiveryMaps(*asset, description, livery, folder, archives, *paint) || !paint->textures.empty();
        },
        "the livery " + livery.name + "'s reading");
    return paint;
}

void LiveryPicker::trimCache(double now)
{
    uint64_t total = 0;
    for (const auto& [key, read] : reads)
        total += readBytes(*read.paint);
    while (total > readBudget) {
        auto oldest = reads.end();
        for (auto at = reads.begin(); at != reads.end(); ++at) {
            if (now - at->second.lastUsed > paintKeptSeconds && at->second.paint->state.load() != 0 &&
                (oldest == reads.end() || at->second.lastUsed < oldest->second.lastUsed))
                oldest = at;
        }
        if (oldest == reads.end())
            break;
        total -= readBytes(*oldest->second.paint);
        reads.erase(oldest);
    }
    for (auto at = instances.begin(); at != instances.end();) {
        if (now - at->second.lastSeen > paintKeptSeconds)
            at = instances.erase(at);
        else
            ++at;
    }
}

bool LiveryPicker::pickLivery(const std::shared_ptr<const ModelAsset>& asset, const AircraftDescription& description,
                              uint64_t objectKey, uint32_t instanceNumber, const std::string& titleName,
                              const std::vector<PaletteSample>& samples, const uint16_t* vram, size_t vramWords,
                              double now, bool wait, std::shared_ptr<const ModelPaint>& paint, std::string& status)
{
    paint.reset();
    if (!enabled || !asset)
        return false;
    std::vector<const AircraftDescription::Livery*> folders;
    for (const AircraftDescription::Livery& livery : description.liveries)
        if (livery.isFolder)
            folders.push_back(&livery);
    if (folders.empty())
        return false;
    Instance& instance = instances[{objectKey, instanceNumber}];
    const bool recent = instance.lastSeen >= 0.0 && now - instance.lastSeen <= paintRecentSeconds;
    instance.lastSeen = now;
    sampled = vram ? sampledPaletteHashes(samples, vram, vramWords) : std::vector<uint64_t>();

    const AircraftDescription::Livery* livery = nullptr;
    const bool named = !titleName.empty() && (livery = findLiveryBySelect(description, titleName)) != nullptr;
    if (!named) {
        std::vector<int32_t> candidates;
        if (!sampled.empty()) {
            std::vector<const std::vector<uint64_t>*> lists;
            for (const AircraftDescription::Livery* folder : folders)
                lists.push_back(&folder->paletteHashes);
            candidates = schemesHolding(lists, sampled);
        }
        int32_t last = -1;
        for (size_t i = 0; recent && i < folders.size(); ++i)
            if (folders[i]->name == instance.name) {
                last = int32_t(i);
                break;
            }
        int32_t chosen = -1;
        if (candidates.size() == 1)
            chosen = candidates[0];
        else if (last >= 0)
            chosen = candidates.empty() || std::find(candidates.begin(), candidates.end(), last) != candidates.end()
                         ? last
                         : candidates[0];
        else if (!candidates.empty())
            chosen = candidates[0];
        if (chosen < 0) {
            instance.name.clear();
            status = noLiveryText(titleName, sampled);
            return false;
        }
        livery = folders[size_t(chosen)];
    }
    instance.name = livery->name;
    const std::shared_ptr<ModelPaint> read = startRead(asset, description, *livery, now);
    for (int waited = 0; wait && read->state.load() == 0 && waited < longestWaitMs; ++waited)
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    const int32_t state = read->state.load();
    if (state == 0) {
        status = "the livery " + livery->name + " being read; meanwhile: ";
        return false;
    }
    if (state < 0) {
        status = "the livery " + livery->name + " did not read: " + read->message + "; instead: ";
        return false;
    }
    uint32_t missing = 0;
    std::string missingHashes;
    for (uint64_t hash : sampled) {
        if (std::find(livery->paletteHashes.begin(), livery->paletteHashes.end(), hash) != livery->paletteHashes.end())
            continue;
        if (++missing <= 4)
            missingHashes += paletteHashText(hash);
    }
    if (!livery->paletteHashes.empty() && !sampled.empty() && missing != 0)
        instance.mismatch = true;
    const std::string how = named ? " named by the title, " + titleName : " picked by its palettes";
    status = read->message + how + "; " + std::to_string(sampled.size()) + " palettes sampled, " +
             std::to_string(missing) + " not the livery's" + (missing ? ":" : "") + missingHashes;
    if (!isOwnMapsLivery(*livery))
        paint = read;
    return true;
}

} // namespace qv
