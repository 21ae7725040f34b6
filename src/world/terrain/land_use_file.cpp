#include "platform/file_read.h"
#include "world/terrain/ground_text_lines.h"
#include "world/terrain/land_use.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace qv {

namespace {

// A hand-written list of features stays far below this.
constexpr plat::FileCap landUseCap{"a landuse.txt", 16u << 20};

std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && uint8_t(line[i]) <= 32)
            ++i;
        size_t end = i;
        while (end < line.size() && uint8_t(line[end]) > 32)
            ++end;
        if (end > i)
            words.emplace_back(line, i, end - i);
        i = end;
    }
    return words;
}

// A whole word that reads as a finite number.
bool readNumber(const std::string& word, float& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(v) || !std::isfinite(float(v)))
        return false;
    value = float(v);
    return true;
}

// The modifiers one line may carry, at their defaults.
struct Modifiers {
    float core = 0, fade = 0, shoulder = 0, pad = 0, hold = 0;
    float concrete = 1, asphalt = 1, meadow = 0, overgrown = 0;
    std::string wear;
    bool infield = false, meadowGround = false, leadoff = false, dust = false, plain = false, street = false;
};

// Takes the last word off when it is the flag and at least two words remain.
bool takeFlag(std::vector<std::string>& words, std::string_view flag)
{
    if (words.size() < 2 || words.back() != flag)
        return false;
    words.pop_back();
    return true;
}

bool isOneOf(const std::string& word, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (word == n)
            return true;
    return false;
}

enum class PairResult { taken, notMine, bad };

// One NAME VALUE pair at the line's end, for the directive's own modifiers.
PairResult takePair(const std::string& directive, const std::string& name, const std::string& value, Modifiers& mods,
                    std::string& message)
{
    float v = 0;
    const bool number = readNumber(value, v);
    if (directive == "site" && name == "ground") {
        if (value == "meadow")
            mods.meadowGround = true;
        else if (value != "art")
            return message = "ground is `art` or `meadow`", PairResult::bad;
        return PairResult::taken;
    }
    if (directive == "site" && name == "core") {
        if (!number || v < 0)
            return message = "core wants a radius in metres", PairResult::bad;
        mods.core = v;
        return PairResult::taken;
    }
    if ((directive == "track" && name == "fade") ||
        (directive == "runway" && isOneOf(name, {"shoulder", "pad", "hold"}))) {
        if (!number || v < 0)
            return message = "wants metres", PairResult::bad;
        (name == "fade" ? mods.fade : name == "shoulder" ? mods.shoulder : name == "pad" ? mods.pad : mods.hold) = v;
        return PairResult::taken;
    }
    if (directive != "plan")
        return PairResult::notMine;
    if (name == "wear") {
        mods.wear = value;
        return PairResult::taken;
    }
    if (name == "lawn") {
        if (value == "infield")
            mods.infield = true;
        else if (value != "park")
            return message = "lawn is `infield` or `park`", PairResult::bad;
        return PairResult::taken;
    }
    if (name == "concrete" || name == "asphalt") {
        if (!number || v < 0)
            return message = "wants a multiplier, 0 or more", PairResult::bad;
        (name == "concrete" ? mods.concrete : mods.asphalt) = v;
        return PairResult::taken;
    }
    if (name == "meadow" || name == "overgrown") {
        if (!number || v < 0 || v > 1)
            return message = "wants a share, 0 to 1", PairResult::bad;
        (name == "meadow" ? mods.meadow : mods.overgrown) = v;
        return PairResult::taken;
    }
    return PairResult::notMine;
}

std::vector<float> pairsFrom(const std::vector<float>& numbers, size_t first)
{
    return std::vector<float>(numbers.begin() + std::ptrdiff_t(first), numbers.end());
}

// Enters one line's record; false with the message when the line is bad.
bool enterLine(LandUse& use, std::vector<std::string> words, std::string& message)
{
    const std::string directive = words.front();
    Modifiers mods;
    if (directive == "taxiway" || directive == "turn")
        mods.leadoff = takeFlag(words, "leadoff");
    if (directive == "plan")
        mods.dust = takeFlag(words, "dust");
    if (directive == "street" || directive == "turn")
        mods.plain = takeFlag(words, "plain");
    if (directive == "turn")
        mods.street = takeFlag(words, "street");
    while (words.size() >= 4) {
        const PairResult r = takePair(directive, words[words.size() - 2], words.back(), mods, message);
        if (r == PairResult::bad)
            return false;
        if (r == PairResult::notMine)
            break;
        words.resize(words.size() - 2);
    }
    if ((directive == "track" || directive == "ring") && words.size() >= 2) {
        if (words[1] != "gravel")
            return message = "a track's surface is `gravel`", false;
        words.erase(words.begin() + 1);
    }
    std::string file;
    if (directive == "plan" && words.size() >= 2) {
        file = words[1];
        words.erase(words.begin() + 1);
    }
    if (directive == "source") {
        if (words.size() < 2)
            return message = "source wants `traced` or `authored`", false;
        if (words[1] == "traced")
            use.traced = true;
        else if (words[1] != "authored")
            return message = "source is `traced` or `authored`", false;
        return true;
    }
    std::vector<float> n;
    for (size_t i = 1; i < words.size(); ++i) {
        float v = 0;
        if (!readNumber(words[i], v))
            return message = "a word that is not a number", false;
        n.push_back(v);
    }
    const size_t count = n.size();
    if (directive == "road") {
        if (count < 5 || count % 2 == 0)
            return message = "road wants a width and then pairs of x z", false;
        if (!(n[0] > 0))
            return message = "a road with no width", false;
        use.roads.push_back({n[0], pairsFrom(n, 1)});
        return true;
    }
    if (directive == "town" || directive == "water") {
        if (count < 6 || count % 2 != 0)
            return message = "a polygon wants at least three pairs of x z", false;
        (directive == "town" ? use.towns : use.water).push_back(n);
        return true;
    }
    if (directive == "site") {
        if (count < 3 || count % 2 == 0)
            return message = "site wants a margin and then a point, a segment or a polygon of x z", false;
        if (!(n[0] > 0))
            return message = "a site with no margin", false;
        use.sites.push_back({n[0], mods.core, mods.meadowGround, pairsFrom(n, 1)});
        return true;
    }
    if (directive == "track") {
        if (count < 5 || count % 2 == 0)
            return message = "track wants a surface, a width and then pairs of x z", false;
        if (!(n[0] > 0))
            return message = "a track with no width", false;
        use.tracks.push_back({0, false, n[0], 0, mods.fade, pairsFrom(n, 1)});
        return true;
    }
    if (directive == "ring") {
        if (count != 4)
            return message = "ring wants a surface, a width, x z and a radius", false;
        if (!(n[0] > 0) || !(n[3] > 0))
            return message = "a ring with no width or no radius", false;
        use.tracks.push_back({0, true, n[0], n[3], 0, {n[1], n[2]}});
        return true;
    }
    if (directive == "plan") {
        if (file.empty() || count != 4 || !(n[2] > n[0]) || !(n[3] > n[1]))
            return message = "plan wants a file and its frame, x0 z0 x1 z1", false;
        use.plans.push_back({mods.dust, file, mods.wear, mods.infield, n[0], n[1], n[2], n[3], mods.concrete,
                             mods.asphalt, mods.meadow, mods.overgrown});
        return true;
    }
    if (directive == "runway" || directive == "taxiway" || directive == "street") {
        const bool needsWidth = directive != "taxiway";
        if (count != 5 || (needsWidth ? !(n[0] > 0) : !(n[0] >= 0)) || (n[1] == n[3] && n[2] == n[4]))
            return message = "runway, taxiway and street want a width in metres and two ends, x z x z", false;
        if (use.ways.size() >= kMaxWays)
            return message = "more runways and taxiways than the ground draws (kMaxWays)", false;
        LandWay way;
        way.kind = directive == "runway" ? 0 : 1;
        way.leadoff = directive == "taxiway" && mods.leadoff;
        way.street = directive == "street";
        way.plain = mods.plain;
        way.width = n[0];
        way.x0 = n[1], way.z0 = n[2], way.x1 = n[3], way.z1 = n[4];
        way.shoulder = mods.shoulder, way.pad = mods.pad, way.hold = mods.hold;
        use.ways.push_back(way);
        return true;
    }
    if (directive == "turn") {
        if (count != 6 || (mods.street ? !(n[0] > 0) : !(n[0] >= 0)) || !(n[3] > 0) || !(n[5] > n[4]) ||
            !(n[5] - n[4] < 360))
            return message =
                       "turn wants a width, a centre x z, a radius in metres and two angles, the second the greater",
                   false;
        if (use.ways.size() >= kMaxWays)
            return message = "more runways and taxiways than the ground draws (kMaxWays)", false;
        LandWay way;
        way.kind = 2;
        way.leadoff = mods.leadoff, way.street = mods.street, way.plain = mods.plain;
        way.width = n[0];
        way.x0 = n[1], way.z0 = n[2];
        way.radius = n[3], way.angle0 = n[4], way.angle1 = n[5];
        use.ways.push_back(way);
        return true;
    }
    message = "not one of road, town, water, site, track, ring, plan, runway, taxiway, street, turn, source";
    return false;
}

} // namespace

bool readLandUse(const std::string& folder, LandUse& use)
{
    use = LandUse();
    const std::string path = folder + "/landuse.txt";
    std::string text, reason;
    // A missing file, one that is no regular file, one too large or one that leads out of the
    // folder is a file that cannot be opened.
    if (!plat::readFileInFolder(folder, path, landUseCap, text, reason)) {
        if (!plat::nothingAt(path))
            use.firstError = reason;
        return false;
    }
    use.path = path;
    const std::vector<std::string> lines = groundTextLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> words = splitWords(lines[i]);
        if (words.empty())
            continue;
        std::string message;
        if (enterLine(use, words, message))
            continue;
        ++use.errors;
        if (use.firstError.empty())
            use.firstError = "line " + std::to_string(i + 1) + ": " + message;
    }
    use.read = true;
    return true;
}

} // namespace qv
