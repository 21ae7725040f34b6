#include "render/d3d12/pipelines/d3d12_world_programs.h"

#include "platform/log.h"

#include <vector>

namespace qv {

namespace {

constexpr uint8_t kTerrain = 6;
constexpr uint8_t kSpectrum = 7; // the water_fft group

const ProgramEntry kTerrainPrograms[18] = {
    {kTerrain, "vsPatch", "vs_5_0"},           {kTerrain, "vsBuilding", "vs_5_0"},
    {kTerrain, "psPatch", "ps_5_0"},           {kTerrain, "psPatchShadow", "ps_5_0"},
    {kTerrain, "psBuilding", "ps_5_0"},        {kTerrain, "psPatchStencil", "ps_5_0"},
    {kTerrain, "psBuildingStencil", "ps_5_0"}, {kTerrain, "vsFoliage", "vs_5_0"},
    {kTerrain, "psFoliage", "ps_5_0"},         {kTerrain, "psFoliageFar", "ps_5_0"},
    {kTerrain, "psFoliageDepth", "ps_5_0"},    {kTerrain, "psFoliageShadow", "ps_5_0"},
    {kTerrain, "psFoliageStencil", "ps_5_0"},  {kTerrain, "csFoliageCull", "cs_5_0"},
    {kTerrain, "csFoliageArgs", "cs_5_0"},     {kTerrain, "psFoliageWood", "ps_5_0"},
    {kTerrain, "psFoliageLeaf", "ps_5_0"},     {kTerrain, "psFoliageCard", "ps_5_0"},
};
const ProgramEntry kArena[3] = {{kTerrain, "csFoliageScan", "cs_5_0"},
                                {kTerrain, "csFoliageCount", "cs_5_0"},
                                {kTerrain, "csFoliageWrite", "cs_5_0"}};
const ProgramEntry kFarCards[5] = {{kTerrain, "csFarTreesClear", "cs_5_0"},
                                   {kTerrain, "csFarTreesLay", "cs_5_0"},
                                   {kTerrain, "csFarTreesSeen", "cs_5_0"},
                                   {kTerrain, "csFarTreesSeenArgs", "cs_5_0"},
                                   {kTerrain, "csFarCardCores", "cs_5_0"}};
const ProgramEntry kForestRt[1] = {{kTerrain, "csForestRtInstances", "cs_5_0"}};
const ProgramEntry kHaze[1] = {{kTerrain, "csHazeGrid", "cs_5_0"}};
const ProgramEntry kSecondFirst[1] = {{kTerrain, "psPatch", "ps_5_0"}};
const ProgramEntry kCanopy[5] = {{kTerrain, "vsCanopyCapture", "vs_5_0"},
                                 {kTerrain, "psCanopyCapture", "ps_5_0"},
                                 {kTerrain, "psCanopyCaptureShadow", "ps_5_0"},
                                 {kTerrain, "vsCanopyPack", "vs_5_0"},
                                 {kTerrain, "psCanopyPack", "ps_5_0"}};
const ProgramEntry kSpectrumPrograms[2] = {{kSpectrum, "csWaveRow", "cs_5_0"}, {kSpectrum, "csWaveCol", "cs_5_0"}};
const ProgramEntry kCity[6] = {{kTerrain, "vsCity", "vs_5_0"},   {kTerrain, "psCity", "ps_5_0"},
                               {kTerrain, "vsStruct", "vs_5_0"}, {kTerrain, "psStruct", "ps_5_0"},
                               {kTerrain, "vsCar", "vs_5_0"},    {kTerrain, "psCar", "ps_5_0"}};

// The variant tables, their names kept for the entries that point at them.
struct VariantTable {
    std::vector<std::string> names;
    std::vector<ProgramEntry> entries;
    VariantTable(size_t count, std::string (*name)(uint32_t))
    {
        for (uint32_t i = 0; i < count; ++i)
            names.push_back(name(i));
        for (const std::string& n : names)
            entries.push_back({kTerrain, n.c_str(), "ps_5_0"});
    }
};

const VariantTable& farTable()
{
    static const VariantTable table(WorldPrograms::kFar, farPatchName);
    return table;
}

const VariantTable& farNoHolesTable()
{
    static const VariantTable table(WorldPrograms::kFarNoHoles, farPatchNoHolesName);
    return table;
}

template <size_t N>
std::string makeGroup(const WorldProgramMaker& make, const ProgramEntry (&entries)[N],
                      std::array<const D3D12Program*, N>& places, const std::string* defines = nullptr)
{
    return make(entries, places.data(), N, defines);
}

template <size_t N>
void zero(std::array<const D3D12Program*, N>& places)
{
    places.fill(nullptr);
}

} // namespace

std::string farPatchName(uint32_t bits)
{
    static const char* const words[5] = {"Far", "NoCity", "NoMade", "NoBare", "NoWater"};
    std::string name = "psPatch";
    if ((bits & 15) == 0)
        name += "Plain";
    for (uint32_t b = 0; b < 5; ++b)
        if (bits & (1u << b))
            name += words[b];
    return name;
}

std::string farPatchNoHolesName(uint32_t bits)
{
    static const char* const words[4] = {"NoCity", "NoMade", "NoBare", "NoWater"};
    std::string name = "psPatchFar";
    for (uint32_t b = 0; b < 4; ++b)
        if (bits & (1u << b))
            name += words[b];
    return name + "NoHoles";
}

bool createWorldPrograms(WorldPrograms& p, const WorldProgramMaker& make, const std::string& definesB)
{
    if (p.made)
        return p.groundReason.empty();
    const std::string terrainFailure = makeGroup(make, kTerrainPrograms, p.terrain);
    std::array<const D3D12Program*, 1> one{};
    std::string arenaFailure = makeGroup(make, kArena, p.arena);
    const std::string farCardsFailure = makeGroup(make, kFarCards, p.farCards);
    const std::string forestRtFailure = makeGroup(make, kForestRt, one);
    p.forestRtInstances = one[0];
    one = {};
    const std::string hazeFailure = makeGroup(make, kHaze, one);
    p.hazeGrid = hazeFailure.empty() ? one[0] : nullptr;
    if (!hazeFailure.empty())
        logStatus("d3d12", "the haze grid's program: %s", hazeFailure.c_str());

    const VariantTable& far = farTable();
    const std::string farFailure = make(far.entries.data(), p.far.data(), far.entries.size(), nullptr);
    std::string noHolesFailure = farFailure;
    if (!farFailure.empty()) {
        zero(p.far);
        logStatus("d3d12", "the far patches' program: %s", farFailure.c_str());
    } else {
        const VariantTable& noHoles = farNoHolesTable();
        noHolesFailure = make(noHoles.entries.data(), p.farNoHoles.data(), noHoles.entries.size(), nullptr);
    }
    if (!noHolesFailure.empty()) {
        zero(p.farNoHoles);
        logStatus("d3d12", "the far patches' programs without holes: %s", noHolesFailure.c_str());
    }

    if (!definesB.empty() && farFailure.empty()) {
        // The second set is compiled under its own defines; the first set's stay as they were.
        std::array<const D3D12Program*, 1> first{};
        std::string failure = makeGroup(make, kSecondFirst, first, &definesB);
        p.second[0] = first[0];
        if (failure.empty())
            failure = make(far.entries.data(), p.second.data() + 1, far.entries.size(), &definesB);
        logStatus("d3d12", "the ground's second set of colour programs (renderer.shader_defines_b = %s): %s",
                  definesB.c_str(), failure.empty() ? "made" : failure.c_str());
        if (!failure.empty())
            zero(p.second);
    }

    const std::string canopyFailure = makeGroup(make, kCanopy, p.canopy);
    const std::string spectrumFailure = makeGroup(make, kSpectrumPrograms, p.spectrum);
    const std::string cityFailure = makeGroup(make, kCity, p.city);
    const auto disable = [](auto& places, std::string& reason, const char* prefix, const std::string& failure) {
        if (failure.empty())
            return;
        places.fill(nullptr);
        reason = prefix + failure;
        logStatus("d3d12", "%s", reason.c_str());
    };
    p.arenaReason.clear();
    p.farCardsReason.clear();
    p.canopyReason.clear();
    p.cityReason.clear();
    disable(p.arena, p.arenaReason, "the deterministic arena's programs: ", arenaFailure);
    disable(p.farCards, p.farCardsReason, "the far cards' test's programs: ", farCardsFailure);
    disable(p.canopy, p.canopyReason, "the canopy capture's programs: ", canopyFailure);
    disable(p.spectrum, p.spectrumReason, "the spectrum's programs: ", spectrumFailure);
    disable(p.city, p.cityReason, "the city's shaders did not compile: ", cityFailure);
    if (!forestRtFailure.empty())
        p.forestRtInstances = nullptr;
    p.forestRtReason = forestRtFailure;

    if (!terrainFailure.empty()) {
        logStatus("d3d12", "the advanced ground cannot start: %s", terrainFailure.c_str());
        p.surfaces.fill(nullptr);
        p.groundReason = "the terrain programs: " + terrainFailure;
    } else {
        p.surfaces = {p.terrain[2], p.terrain[4], p.terrain[8], p.terrain[9], p.city[1], p.city[3], p.city[5]};
        p.groundReason.clear();
    }
    p.made = true;
    return p.groundReason.empty();
}

} // namespace qv
