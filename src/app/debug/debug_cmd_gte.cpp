// The gte commands: the geometry engine's registers with the screen FIFO's capture tags,
// its command counts, the lighting setups its colour commands ran under, and the FLAG
// values the title read, by the command site that set them.

#include "app/debug/debug_server.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/debug/debug_words.h"
#include "console/system.h"
#include "cpu/gte_flag_tally.h"
#include "render/capture/scene_capture.h"

namespace qv {

namespace {

struct GteName {
    const char* name;
    uint32_t function;
};

constexpr GteName gteNames[] = {
    {"RTPS", 0x01}, {"NCLIP", 0x06}, {"OP", 0x0C},   {"DPCS", 0x10}, {"INTPL", 0x11}, {"MVMVA", 0x12},
    {"NCDS", 0x13}, {"CDP", 0x14},   {"NCDT", 0x16}, {"NCCS", 0x1B}, {"CC", 0x1C},    {"NCS", 0x1E},
    {"NCT", 0x20},  {"SQR", 0x28},   {"DCPL", 0x29}, {"DPCT", 0x2A}, {"AVSZ3", 0x2D}, {"AVSZ4", 0x2E},
    {"RTPT", 0x30}, {"GPF", 0x3D},   {"GPL", 0x3E},  {"NCCT", 0x3F},
};

struct FlagName {
    int bit;
    const char* name;
};

constexpr FlagName flagNames[] = {
    {30, "MAC1+"}, {29, "MAC2+"}, {28, "MAC3+"}, {27, "MAC1-"}, {26, "MAC2-"}, {25, "MAC3-"},   {24, "IR1"},
    {23, "IR2"},   {22, "IR3"},   {21, "R"},     {20, "G"},     {19, "B"},     {18, "SZ3/OTZ"}, {17, "DIV"},
    {16, "MAC0+"}, {15, "MAC0-"}, {14, "SX2"},   {13, "SY2"},   {12, "IR0"},
};

int16_t low(uint32_t word)
{
    return int16_t(word & 0xFFFF);
}

int16_t high(uint32_t word)
{
    return int16_t(word >> 16);
}

// Element i (row by row) of the 3x3 matrix whose five control registers begin at base.
int16_t matrixAt(const Gte& gte, uint32_t base, int i)
{
    const uint32_t word = gte.readControl(base + uint32_t(i / 2));
    return i % 2 ? high(word) : low(word);
}

void registerDump(const Gte& gte, std::string& out)
{
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t xy = gte.readData(2 * k);
        appendLine(out, "V%u  %6d %6d %6d", k, low(xy), high(xy), low(gte.readData(2 * k + 1)));
    }
    const uint32_t rgbc = gte.readData(6);
    appendLine(out, "RGBC %02X %02X %02X %02X   OTZ %u   IR0 %d IR1 %d IR2 %d IR3 %d", rgbc & 0xFF, (rgbc >> 8) & 0xFF,
               (rgbc >> 16) & 0xFF, rgbc >> 24, gte.readData(7) & 0xFFFF, low(gte.readData(8)), low(gte.readData(9)),
               low(gte.readData(10)), low(gte.readData(11)));
    const uint32_t s0 = gte.readData(12), s1 = gte.readData(13), s2 = gte.readData(14);
    appendLine(out, "SXY0 %d,%d  SXY1 %d,%d  SXY2 %d,%d   SZ %u %u %u %u", low(s0), high(s0), low(s1), high(s1),
               low(s2), high(s2), gte.readData(16), gte.readData(17), gte.readData(18), gte.readData(19));
    uint32_t rgb[3];
    for (uint32_t i = 0; i < 3; ++i)
        rgb[i] = gte.readData(20 + i);
    appendLine(out, "RGB0 %02X%02X%02X RGB1 %02X%02X%02X RGB2 %02X%02X%02X   MAC %d %d %d %d   LZCS %d LZCR %d",
               rgb[0] & 0xFF, (rgb[0] >> 8) & 0xFF, (rgb[0] >> 16) & 0xFF, rgb[1] & 0xFF, (rgb[1] >> 8) & 0xFF,
               (rgb[1] >> 16) & 0xFF, rgb[2] & 0xFF, (rgb[2] >> 8) & 0xFF, (rgb[2] >> 16) & 0xFF,
               int32_t(gte.readData(24)), int32_t(gte.readData(25)), int32_t(gte.readData(26)),
               int32_t(gte.readData(27)), int32_t(gte.readData(30)), int32_t(gte.readData(31)));
    for (int j = 0; j < 3; ++j)
        appendLine(out, "RT%d %6d %6d %6d   LLM%d %6d %6d %6d   LCM%d %6d %6d %6d", j, matrixAt(gte, 0, 3 * j),
                   matrixAt(gte, 0, 3 * j + 1), matrixAt(gte, 0, 3 * j + 2), j, matrixAt(gte, 8, 3 * j),
                   matrixAt(gte, 8, 3 * j + 1), matrixAt(gte, 8, 3 * j + 2), j, matrixAt(gte, 16, 3 * j),
                   matrixAt(gte, 16, 3 * j + 1), matrixAt(gte, 16, 3 * j + 2));
    const auto control = [&gte](uint32_t n) { return int32_t(gte.readControl(n)); };
    appendLine(out, "TR %d %d %d   BK %d %d %d   FC %d %d %d", control(5), control(6), control(7), control(13),
               control(14), control(15), control(21), control(22), control(23));
    appendLine(out, "OFX %d (%.3f)  OFY %d (%.3f)  H %u  DQA %d  DQB %d  ZSF3 %d  ZSF4 %d  FLAG %08X  sf %d",
               control(24), control(24) / 65536.0, control(25), control(25) / 65536.0,
               unsigned(gte.projectionDistance()), control(27), control(28), control(29), control(30), gte.flagValue(),
               gte.shift());
}

void opCounts(Gte& gte, bool clear, std::string& out)
{
    uint64_t total = 0;
    for (uint64_t count : gte.opcodeCounts)
        total += count;
    bool named[64] = {};
    uint64_t defined = 0;
    for (const GteName& n : gteNames) {
        named[n.function] = true;
        const uint64_t count = gte.opcodeCounts[n.function];
        if (count == 0)
            continue;
        defined += count;
        appendLine(out, "  %-6s %02X  %" PRIu64, n.name, n.function, count);
    }
    for (uint32_t f = 0; f < 64; ++f)
        if (!named[f] && gte.opcodeCounts[f] > 0)
            appendLine(out, "  %-6s %02X  %" PRIu64, "(none)", f, gte.opcodeCounts[f]);
    appendLine(out, "%" PRIu64 " COP2 commands since the last clear (%" PRIu64 " with a defined function)", total,
               defined);
    if (!clear)
        return;
    std::fill(std::begin(gte.opcodeCounts), std::end(gte.opcodeCounts), 0);
    appendLine(out, "cleared");
}

void lightSetups(Gte& gte, bool clear, std::string& out)
{
    if (gte.lightSetupRows == 0)
        appendLine(out, "no normal-colour op has run since the last clear");
    for (uint32_t i = 0; i < gte.lightSetupRows && i < Gte::maxLightSetups; ++i) {
        const Gte::LightSetup& s = gte.lightSetups[i];
        const double length = std::sqrt(double(s.light[0]) * s.light[0] + double(s.light[1]) * s.light[1] +
                                        double(s.light[2]) * s.light[2]) /
                              4096.0;
        appendLine(out,
                   "  L %6d %6d %6d (|L| %.4f)  colour %5d %5d %5d  ambient %5d %5d %5d  material %02X%02X%02X  x%u",
                   s.light[0], s.light[1], s.light[2], length, s.colour[0], s.colour[1], s.colour[2], s.background[0],
                   s.background[1], s.background[2], s.material[0], s.material[1], s.material[2], s.count);
    }
    if (gte.lightSetupOverflow > 0)
        appendLine(out, "%u further ops had a setup the %d-row table could not hold", unsigned(gte.lightSetupOverflow),
                   int(Gte::maxLightSetups));
    if (!clear)
        return;
    gte.lightSetupRows = 0;
    gte.lightSetupOverflow = 0;
    std::fill(std::begin(gte.lightSetups), std::end(gte.lightSetups), Gte::LightSetup{});
    appendLine(out, "cleared");
}

} // namespace

void DebugServer::gteFlags(const std::vector<std::string>& words, std::string& out)
{
    Gte& gte = system->cpu.gte;
    if (!flagTally)
        flagTally = std::make_unique<GteFlagTally>();
    const std::string third = words.size() >= 3 ? words[2] : std::string();
    if (third == "on" || third == "clear") {
        flagTally->counts.clear();
        gte.flagTally = flagTally.get();
        appendLine(out, "gte flags: counting FLAG reads");
        return;
    }
    if (third == "off") {
        gte.flagTally = nullptr;
        appendLine(out, "gte flags: stopped");
        return;
    }
    std::map<uint32_t, std::vector<std::pair<uint32_t, uint64_t>>> byPc;
    for (const auto& [key, count] : flagTally->counts)
        byPc[uint32_t(key >> 32)].push_back({uint32_t(key), count});
    appendLine(out, "gte flags: %s; %zu command sites", gte.flagTally == flagTally.get() ? "counting" : "stopped",
               byPc.size());
    for (auto& [pc, values] : byPc) {
        uint64_t reads = 0;
        uint64_t errors = 0;
        for (const auto& [value, count] : values) {
            reads += count;
            if (value & Gte::flagError)
                errors += count;
        }
        appendLine(out, "  %08X  %" PRIu64 " reads, %" PRIu64 " with the error bit", pc, reads, errors);
        std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        for (const auto& [value, count] : values) {
            if (!(value & Gte::flagError))
                continue;
            std::string names;
            for (const FlagName& f : flagNames) {
                if (!(value >> f.bit & 1))
                    continue;
                if (!names.empty())
                    names += ' ';
                names += f.name;
            }
            appendLine(out, "    %8" PRIu64 "  %08X %s", count, value, names.c_str());
        }
    }
}

void DebugServer::cmdGte(const std::vector<std::string>& words, std::string& out)
{
    Gte& gte = system->cpu.gte;
    const std::string second = words.size() >= 2 ? words[1] : std::string();
    const bool clear = words.size() >= 3 && words[2] == "clear";
    if (second == "ops") {
        opCounts(gte, clear, out);
    } else if (second == "lights") {
        lightSetups(gte, clear, out);
    } else if (second == "flags") {
        gteFlags(words, out);
    } else {
        registerDump(gte, out);
        const SceneCapture* capture = sceneCapture();
        if (!system->captureAttached() || !capture)
            return;
        const uint32_t* tags = capture->sxyTags;
        appendLine(out, "SXY tag FIFO %u %u %u  -> %s %s %s   next id %u", tags[0], tags[1], tags[2],
                   tagRecordText(tags[0]).c_str(), tagRecordText(tags[1]).c_str(), tagRecordText(tags[2]).c_str(),
                   capture->vertexTagId);
    }
}

} // namespace qv
