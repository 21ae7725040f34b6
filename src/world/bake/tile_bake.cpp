#include "world/bake/tile_bake.h"

#include "base/format_text.h"
#include "formats/zip_reader.h"
#include "world/bake/bake_key.h"
#include "world/bake/bake_reader.h"
#include "world/bake/bake_writer.h"
#include "world/bake/ground_bake_cache.h"
#include "world/ground/tile_ground_build.h"
#include "world/terrain/tile_ground.h"

#include <chrono>
#include <cinttypes>
#include <cstring>
#include <exception>
#include <limits>

namespace qv {

namespace fs = std::filesystem;

namespace {

static_assert(sizeof(TileVertex) == 24 && sizeof(TileRegion) == 16, "the bake copies these records byte for byte");

// A chunk's record in the bake: its fields at their places in 56 bytes, the last four zero,
// so the file never carries the padding's stray bytes.
constexpr size_t kChunkBytes = 56;

void packChunk(const TileChunk& c, uint8_t* out)
{
    std::memset(out, 0, kChunkBytes);
    std::memcpy(out + 0, &c.firstColumn, 4);
    std::memcpy(out + 4, &c.firstRow, 4);
    std::memcpy(out + 8, &c.originX, 8);
    std::memcpy(out + 16, &c.originZ, 8);
    std::memcpy(out + 24, &c.extentX, 4);
    std::memcpy(out + 28, &c.extentZ, 4);
    std::memcpy(out + 32, &c.lowest, 4);
    std::memcpy(out + 36, &c.highest, 4);
    std::memcpy(out + 40, &c.firstIndex, 4);
    std::memcpy(out + 44, &c.indexCount, 4);
    std::memcpy(out + 48, &c.firstVertex, 4);
}

void unpackChunk(const uint8_t* in, TileChunk& c)
{
    std::memcpy(&c.firstColumn, in + 0, 4);
    std::memcpy(&c.firstRow, in + 4, 4);
    std::memcpy(&c.originX, in + 8, 8);
    std::memcpy(&c.originZ, in + 16, 8);
    std::memcpy(&c.extentX, in + 24, 4);
    std::memcpy(&c.extentZ, in + 28, 4);
    std::memcpy(&c.lowest, in + 32, 4);
    std::memcpy(&c.highest, in + 36, 4);
    std::memcpy(&c.firstIndex, in + 40, 4);
    std::memcpy(&c.indexCount, in + 44, 4);
    std::memcpy(&c.firstVertex, in + 48, 4);
}

// The pack's line: off, none, the archive's size and directory digest, or, for a file that is
// no readable archive, its size and last-write time so that touching it changes the key.
std::string packLine(const std::string& folder, bool pack)
{
    if (!pack)
        return "pack off\n";
    const fs::path path = fs::path(folder) / "pack.texture";
    std::error_code error;
    if (!fs::exists(path, error) || error)
        return "pack none\n";
    ZipReader zip;
    if (zip.readDirectory(folder + "/pack.texture", nullptr, false))
        return strprintf("pack %s %llu %016llx\n", "pack.texture", (unsigned long long)zip.size(),
                         (unsigned long long)zip.fingerprint());
    std::error_code sizeError, timeError;
    uint64_t size = fs::file_size(path, sizeError);
    if (sizeError)
        size = std::numeric_limits<uint64_t>::max();
    const fs::file_time_type time = fs::last_write_time(path, timeError);
    uint64_t ticks = 0;
    if (timeError)
        size = 0;
    else
        ticks = uint64_t(
            std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(time.time_since_epoch())
                .count());
    return strprintf("pack %s unreadable %llu %llx\n", "pack.texture", (unsigned long long)size,
                     (unsigned long long)ticks);
}

void putPack(BakeWriter& out, const TilePackRecord& pack)
{
    out.writeBool(pack.asked);
    out.writeBool(pack.found);
    out.writeString(pack.path);
    out.writeString(pack.notes);
    for (uint32_t v : {pack.regionCount, pack.used, pack.missing, pack.refused, pack.repeated})
        out.write(v);
    out.write(pack.seconds);
}

void getPack(BakeReader& in, TilePackRecord& pack)
{
    in.readBool(pack.asked);
    in.readBool(pack.found);
    in.readString(pack.path);
    in.readString(pack.notes);
    for (uint32_t* v : {&pack.regionCount, &pack.used, &pack.missing, &pack.refused, &pack.repeated})
        in.read(*v);
    in.read(pack.seconds);
}

// The thirteen counters of the build, in the bake's order.
template <typename Ground>
auto counters(Ground& g)
{
    return std::array{&g.cells,        &g.quads,        &g.triangles,      &g.degenerate, &g.transparentTexels,
                      &g.weldPlaces,   &g.weldedPoints, &g.junctionsSplit, &g.stepsLeft,  &g.junctionsLeft,
                      &g.alignedFaces, &g.alignCuts,    &g.alignRounded};
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

std::string tileBakeName(const std::string& groundName)
{
    return "tiles-" + (groundName.empty() ? std::string("ground") : groundName);
}

std::string tileBakeKeyText(const std::string& folder, const TileBuildParams& params)
{
    std::string key = strprintf("format %u\n", kTileBakeFormat.number);
    key += strprintf("code %016" PRIx64 "\n", kGroundCodeStamp);
    key += strprintf("settings chunk %u ring %d gutter %u atlas %u weld %u pack %u side %u\n", params.chunk,
                     params.ring, params.gutter, params.atlas, params.weld ? 1u : 0u, params.pack ? 1u : 0u,
                     params.side);
    for (const char* name : {"terrain.txt", "kinds.bin", "map.u16", "pages.bin", "palettes.bin", "align.txt"}) {
        const fs::path path = fs::path(folder) / name;
        std::error_code error;
        if (std::strcmp(name, "align.txt") == 0 && (!fs::exists(path, error) || error)) {
            key += "input align.txt none\n";
            continue;
        }
        key += bakeInputLine(path);
    }
    return key + packLine(folder, params.pack);
}

std::string findTileBake(const std::string& tileName, const std::string& keyText)
{
    return explainBakeMiss(groundCacheFolder(), tileName, kTileBakeFormat, keyText);
}

void writeTileBakeFields(BakeWriter& out, const TileGround& g)
{
    out.writeVector(g.vertices);
    out.writeVector(g.indices);
    out.writeRecords(g.chunks, [](BakeWriter& w, const TileChunk& chunk) {
        uint8_t record[kChunkBytes];
        packChunk(chunk, record);
        w.write(record, kChunkBytes);
    });
    out.write(g.chunkCells);
    out.write(g.chunksAcross);
    out.write(g.chunksDown);
    out.write(g.firstColumn);
    out.write(g.firstRow);
    out.write(g.columns);
    out.write(g.rows);
    out.write(g.cellUnits);
    out.write(g.units);
    out.write(g.atlasWidth);
    out.write(g.atlasHeight);
    out.write(g.gutter);
    out.writeVector(g.maskTexels);
    out.writeVector(g.regions);
    out.writeVector(g.paletteEntries);
    out.writeVector(g.paletteWords);
    out.writeBool(g.paletteVram);
    for (uint32_t v : {g.paletteVramX, g.paletteVramY, g.colourScale, g.colourWidth, g.colourHeight})
        out.write(v);
    out.writeVector(g.colourTexels);
    putPack(out, g.pack);
    for (const uint32_t* v : counters(g))
        out.write(*v);
    out.write(g.buildSeconds);
    out.writeString(g.error);
    out.writeBool(g.built);
}

void readTileBakeFields(BakeReader& in, TileGround& g)
{
    in.readVector(g.vertices);
    in.readVector(g.indices);
    in.readRecords(g.chunks, kChunkBytes, [](BakeReader& r, TileChunk& chunk) {
        uint8_t record[kChunkBytes] = {};
        r.read(record, kChunkBytes);
        unpackChunk(record, chunk);
    });
    in.read(g.chunkCells);
    in.read(g.chunksAcross);
    in.read(g.chunksDown);
    in.read(g.firstColumn);
    in.read(g.firstRow);
    in.read(g.columns);
    in.read(g.rows);
    in.read(g.cellUnits);
    in.read(g.units);
    in.read(g.atlasWidth);
    in.read(g.atlasHeight);
    in.read(g.gutter);
    in.readVector(g.maskTexels);
    in.readVector(g.regions);
    in.readVector(g.paletteEntries);
    in.readVector(g.paletteWords);
    in.readBool(g.paletteVram);
    for (uint32_t* v : {&g.paletteVramX, &g.paletteVramY, &g.colourScale, &g.colourWidth, &g.colourHeight})
        in.read(*v);
    in.readVector(g.colourTexels);
    getPack(in, g.pack);
    for (uint32_t* v : counters(g))
        in.read(*v);
    in.read(g.buildSeconds);
    in.readString(g.error);
    in.readBool(g.built);
}

bool readTileBake(const fs::path& path, const std::string& keyText, TileGround& ground, std::string* reason,
                  const std::atomic<bool>* cancel)
{
    TileGround read;
    const bool sound = readBakeFile(
        path, kTileBakeFormat, keyText,
        [&read](BakeReader& in) {
            readTileBakeFields(in, read);
            // Only a finished build was ever meant to be kept.
            return in.good() && read.built;
        },
        reason, cancel);
    if (sound)
        ground = std::move(read);
    return sound;
}

bool writeTileBake(const fs::path& path, const std::string& keyText, const TileGround& ground, std::string* error,
                   uint64_t* bytes)
{
    return writeBakeFile(
        path, kTileBakeFormat, keyText, [&ground](BakeWriter& out) { writeTileBakeFields(out, ground); }, error, bytes);
}

bool tileBakeLoadIn(const fs::path& cacheFolder, const std::string& folder, const std::string& groundName,
                    const TileBuildParams& params, TileGround& ground, const std::atomic<bool>* cancel,
                    std::string& result, std::string& error)
{
    using Clock = std::chrono::steady_clock;
    const std::string name = tileBakeName(groundName);
    std::string miss, bakeFailure, keyText;
    fs::path path;
    try {
        const Clock::time_point t0 = Clock::now();
        keyText = tileBakeKeyText(folder, params);
        const double keySeconds = secondsSince(t0);
        path = cacheFolder.empty() ? fs::path() : bakePathIn(cacheFolder, name, bakeKeyHash(keyText));
        std::error_code statusError;
        if (path.empty()) {
            miss = kNoBakeFolder;
        } else if (!fs::exists(path, statusError) || statusError) {
            miss = explainBakeMiss(cacheFolder, name, kTileBakeFormat, keyText);
        } else {
            const Clock::time_point t2 = Clock::now();
            const BakeFileStamp stamp = bakeFileStamp(path);
            std::error_code sizeError;
            uint64_t size = fs::file_size(path, sizeError);
            if (sizeError)
                size = std::numeric_limits<uint64_t>::max();
            std::string reason;
            if (readTileBake(path, keyText, ground, &reason, cancel)) {
                result = formatCut(600, "read from %s (%s) in %.2f s, the key in %.2f s", path.generic_string().c_str(),
                                   formatMegabytes(size).c_str(), secondsSince(t2), keySeconds);
                return true;
            }
            if (cancel && cancel->load()) {
                error = "abandoned";
                return false;
            }
            removeBakeIfUnchanged(path, stamp);
            ground = TileGround{};
            miss = "the bake there could not be read (" + reason + ") and was removed";
        }
    } catch (const std::exception& e) {
        bakeFailure = e.what();
    }
    if (!buildTileGround(folder, params, ground, cancel, error))
        return false;
    if (!bakeFailure.empty()) {
        result = formatCut(600, "built without the bake, which failed: %s", bakeFailure.c_str());
        return true;
    }
    if (path.empty()) {
        result = formatCut(600, "built (%s)", miss.c_str());
        return true;
    }
    try {
        const Clock::time_point t4 = Clock::now();
        std::string writeError;
        uint64_t bytes = 0;
        if (writeTileBake(path, keyText, ground, &writeError, &bytes)) {
            pruneBakes(cacheFolder, name);
            result = formatCut(600, "built (%s), and written to %s (%s) in %.2f s", miss.c_str(), path.string().c_str(),
                               formatMegabytes(bytes).c_str(), secondsSince(t4));
        } else {
            result = formatCut(600, "built (%s); not written: %s", miss.c_str(), writeError.c_str());
        }
    } catch (const std::exception& e) {
        result = formatCut(600, "built (%s); not written: %s", miss.c_str(), e.what());
    }
    return true;
}

bool tileBakeLoad(const std::string& folder, const std::string& groundName, const TileBuildParams& params,
                  TileGround& ground, const std::atomic<bool>* cancel, std::string& result, std::string& error)
{
    return tileBakeLoadIn(groundCacheFolder(), folder, groundName, params, ground, cancel, result, error);
}

} // namespace qv
