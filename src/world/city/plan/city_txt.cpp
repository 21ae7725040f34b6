#include "world/city/plan/city_set.h"

#include "platform/file_read.h"
#include "world/city/plan/city_design_params.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace qv {

namespace {

// A city file is text of some thousand lines; far under these.
constexpr plat::FileCap kCityTxtCap{"a city file", 64u << 20};
constexpr plat::FileCap kZoneCap{"a city zone file", 256u << 20};
// The ground rasters are made whole even when the file is missing, so their size is held to
// what a city may reasonably carry before anything is allocated.
constexpr uint64_t kMostRasterBytes = 1ull << 30;
constexpr plat::FileCap kRasterCap{"a city ground file", kMostRasterBytes};
constexpr size_t kMostStyles = 8;
constexpr long kFewestMeshPoints = 3;
constexpr long kMostMeshPoints = 64;

int archOf(std::string_view name)
{
    static constexpr std::array<std::string_view, 8> names = {"house",      "residential", "office", "commercial",
                                                              "industrial", "tower",       "block",  "containers"};
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i);
    return -1;
}

std::string sixDecimals(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(value));
    return text;
}

// The line without its comment and its carriage return.
std::string_view cleanLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (const size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    return line;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string firstWord(const std::string& line)
{
    size_t at = 0;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    const size_t start = at;
    while (at < line.size() && !isBlank(line[at]) && at - start < 31)
        ++at;
    return line.substr(start, at - start);
}

// Fills the list with every number strtof reads one after another, up to `count`.
size_t readNumbers(const char* text, float* values, size_t count)
{
    size_t got = 0;
    for (; got < count; ++got) {
        char* end = nullptr;
        values[got] = std::strtof(text, &end);
        if (end == text)
            break;
        text = end;
    }
    return got;
}

// A whole number as the C library reads it, held to the 32 bits the city keeps; the value as
// read is kept for the messages.
long long wholeNumber(const char* text)
{
    return std::strtoll(text, nullptr, 10);
}

uint32_t asUnsigned(long long value)
{
    return uint32_t(uint64_t(value));
}

class CityTxtReader {
public:
    CityTxtReader(CitySet& city, uint32_t kindCount) : city_(city), kindCount_(kindCount) {}

    // Reads the lines up to `end`; false with the reason on the first refused line.
    bool readLines(std::string_view text, std::string& reason)
    {
        while (!text.empty()) {
            const size_t feed = text.find('\n');
            const std::string line(cleanLine(text.substr(0, feed)));
            text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
            const std::string key = firstWord(line);
            if (key.empty())
                continue;
            if (key == "end")
                return true;
            const char* values = line.c_str() + line.find(key) + key.size();
            if (!readLine(key, values, line, reason))
                return false;
        }
        reason = "city.txt has no `end`: a truncated file is not read as a smaller city";
        return false;
    }

    long long version = 0;
    long long groundRes = 128;

private:
    bool readLine(const std::string& key, const char* values, const std::string& line, std::string& reason)
    {
        if (key == "version")
            version = wholeNumber(values);
        else if (key == "units")
            city_.units = float(std::atof(values));
        else if (key == "cell")
            city_.cell = float(std::atof(values));
        else if (key == "ground_res")
            groundRes = wholeNumber(values);
        else if (key == "parapet_m")
            city_.parapet_m = float(std::atof(values));
        else if (key == "style")
            return readStyle(values, line, reason);
        else if (key == "kind")
            return readKind(values, line, reason);
        else if (key == "b")
            return readBuilding(values, line, reason);
        else if (key == "t")
            readTree(values);
        else if (key == "mesh")
            readMesh(values);
        else if (key == "street" || key == "deck")
            readRoad(values, key == "deck");
        return true;
    }

    bool readStyle(const char* values, const std::string& line, std::string& reason)
    {
        CityStyle style;
        char name[64] = {};
        if (std::sscanf(values, "%u %63s %f %f %f %f %f", &style.number, name, &style.storeyHeight, &style.lo0,
                        &style.hi0, &style.lo1, &style.hi1) != 7) {
            reason = "a style line city.txt cannot read: " + line;
            return false;
        }
        if (style.number != city_.styles.size()) {
            reason = "styles must be numbered in order: " + line;
            return false;
        }
        style.name = name;
        const int arch = archOf(style.name);
        if (arch < 0) {
            reason = "a style city.txt names as nothing this build draws (house, residential, office, commercial, "
                     "industrial, tower, block, containers): " +
                     line;
            return false;
        }
        if (city_.styles.size() >= kMostStyles) {
            reason = "city.txt defines more styles than the city's shaders carry (" + std::to_string(kMostStyles) +
                     "): " + line;
            return false;
        }
        style.arch = uint8_t(arch);
        city_.styles.push_back(std::move(style));
        return true;
    }

    bool readKind(const char* values, const std::string& line, std::string& reason)
    {
        CityKind kind;
        if (std::sscanf(values, " %u cells %u base %f", &kind.kindNumber, &kind.cells, &kind.base) != 3 ||
            kind.kindNumber < 1 || kind.kindNumber > kindCount_) {
            reason = "a kind line city.txt cannot read: " + line;
            return false;
        }
        kind.landmark = std::strstr(values, "landmark") != nullptr ? 1 : 0;
        kind.pier = std::strstr(values, "pier") != nullptr ? 1 : 0;
        kind.bridge = std::strstr(values, "bridge") != nullptr ? 1 : 0;
        kind.firstBuilding = uint32_t(city_.buildings.size());
        kind.firstTree = uint32_t(city_.trees.size());
        kind.rasterSlice = uint32_t(city_.kinds.size());
        city_.kindMap[kind.kindNumber] = int32_t(city_.kinds.size());
        city_.kinds.push_back(kind);
        return true;
    }

    CityKind* currentKind() { return city_.kinds.empty() ? nullptr : &city_.kinds.back(); }

    bool readBuilding(const char* values, const std::string& line, std::string& reason)
    {
        CityKind* kind = currentKind();
        if (kind == nullptr) {
            reason = "a building before any kind in city.txt";
            return false;
        }
        CityBuilding b;
        if (std::sscanf(values, "%u %f %f %f %f %f %f %f %f %f %f %f", &b.style, &b.rank, &b.x, &b.z, &b.halfWidth,
                        &b.halfDepth, &b.axisX, &b.axisZ, &b.colour[0], &b.colour[1], &b.colour[2], &b.height) != 12) {
            reason = "a building line city.txt cannot read: " + line;
            return false;
        }
        city_.buildings.push_back(b);
        ++kind->buildingCount;
        return true;
    }

    void readTree(const char* values)
    {
        CityKind* kind = currentKind();
        CityTree tree;
        if (kind == nullptr || std::sscanf(values, "%f %f %f", &tree.x, &tree.z, &tree.value) != 3)
            return;
        city_.trees.push_back(tree);
        ++kind->treeCount;
    }

    void readMesh(const char* values)
    {
        CityKind* kind = currentKind();
        if (kind == nullptr)
            return;
        char* end = nullptr;
        const long count = std::strtol(values, &end, 10);
        if (end == values || count < kFewestMeshPoints || count > kMostMeshPoints)
            return;
        std::array<float, 2 * kMostMeshPoints + 1> numbers{};
        const auto wanted = size_t(2 * count + 1);
        if (readNumbers(end, numbers.data(), wanted) < wanted)
            return;
        CityMesh mesh;
        mesh.firstPoint = uint32_t(city_.meshPoints.size() / 2);
        mesh.pointCount = uint32_t(count);
        mesh.height = numbers[wanted - 1];
        city_.meshPoints.insert(city_.meshPoints.end(), numbers.begin(), numbers.begin() + 2 * count);
        if (kind->meshCount == 0)
            kind->firstMesh = uint32_t(city_.meshes.size());
        ++kind->meshCount;
        city_.meshes.push_back(mesh);
    }

    void readRoad(const char* values, bool deck)
    {
        CityKind* kind = currentKind();
        if (kind == nullptr)
            return;
        CityRoad road;
        if (deck) {
            if (std::sscanf(values, "%f %f %f %f %f %f %f", &road.width, &road.x0, &road.z0, &road.y0, &road.x1,
                            &road.z1, &road.y1) != 7)
                return;
            road.deck = 1;
        } else {
            if (std::sscanf(values, "%f %f %f %f %f", &road.width, &road.x0, &road.z0, &road.x1, &road.z1) != 5)
                return;
            road.y0 = road.y1 = kind->base;
        }
        if (kind->roadCount == 0)
            kind->firstRoad = uint32_t(city_.roads.size());
        ++kind->roadCount;
        city_.roads.push_back(road);
    }

    CitySet& city_;
    uint32_t kindCount_;
};

// Takes the ground's value where the file states none, and refuses two that disagree.
bool settleMeasure(float& value, float ground, float tolerance, const char* takenNote, const char* neitherText,
                   const char* what, const char* verb, const char* unitText, std::string& notes, std::string& reason)
{
    if (value <= 0) {
        if (ground > 0) {
            value = ground;
            notes += takenNote;
            return true;
        }
        reason = neitherText;
        return false;
    }
    if (ground > 0 && std::fabs(value - ground) > tolerance) {
        reason = std::string("city.txt's ") + what + " (" + sixDecimals(value) + unitText + ") " + verb +
                 " not the ground's (" + sixDecimals(ground) + unitText + ")";
        return false;
    }
    return true;
}

// A byte file that must hold exactly `size` bytes; anything else reads as zeros.
void readExactBytes(const std::filesystem::path& folder, const char* name, const plat::FileCap& cap, uint64_t size,
                    std::vector<uint8_t>& out)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    const std::filesystem::path path = folder / name;
    if (!plat::nothingAt(path) && plat::readFileInFolder(folder, path, cap, bytes, reason) && bytes.size() == size)
        out = std::move(bytes);
    else
        out.assign(size_t(size), 0);
}

} // namespace

bool CitySet::takeCityTxt(std::string_view text, uint32_t kindCount, float groundUnit, float groundCell,
                          std::string& reason)
{
    kindMap.assign(size_t(kindCount) + 1, -1);
    CityTxtReader reader(*this, kindCount);
    if (!reader.readLines(text, reason))
        return false;
    if (reader.version != 1) {
        reason = "city.txt version " + std::to_string(reader.version) + " is not one this build reads";
        return false;
    }
    version = 1;
    // The rasters are sized from it and their side divides cell positions: held to a range.
    if (reader.groundRes < 1 || reader.groundRes > kMostGroundRes) {
        reason = "city.txt's ground_res (" + std::to_string(reader.groundRes) + ") is outside 1 to " +
                 std::to_string(kMostGroundRes);
        return false;
    }
    ground_res = asUnsigned(reader.groundRes);
    notes.clear();
    if (!settleMeasure(
            units, groundUnit, groundUnit * 0.0001f, "metres a unit from the ground (city.txt states none); ",
            "neither city.txt nor the ground states what a unit is in metres", "units", "are", " m", notes, reason))
        return false;
    if (!settleMeasure(cell, groundCell, 0.001f, "the cell from the ground (city.txt states none); ",
                       "neither city.txt nor the ground states a cell's size", "cell", "is", "", notes, reason))
        return false;
    for (const CityBuilding& b : buildings)
        if (b.style >= styles.size()) {
            reason = "a building names a style city.txt does not define";
            return false;
        }
    if (groundRasterBytes() > kMostRasterBytes) {
        reason = "city.txt's " + std::to_string(kinds.size()) + " kinds at ground_res " + std::to_string(ground_res) +
                 " need more ground raster memory than this build holds (1024 MiB)";
        return false;
    }
    return true;
}

uint64_t CitySet::groundRasterBytes() const
{
    return uint64_t(kinds.size()) * ground_res * ground_res * 2;
}

bool CitySet::readCityTxt(const std::filesystem::path& folderPath, uint32_t gridWidth, uint32_t gridHeight,
                          uint32_t kindCount, std::string* error, float groundUnit, float groundCell)
{
    std::string reason;
    const auto fail = [&]() {
        if (error != nullptr)
            *error = reason;
        return false;
    };
    folder = plat::pathText(folderPath);
    loaded = false;
    const std::filesystem::path path = folderPath / "city.txt";
    std::string text;
    if (plat::nothingAt(path)) {
        reason = "no city.txt in " + folder;
        return fail();
    }
    if (!plat::readFileInFolder(folderPath, path, kCityTxtCap, text, reason) ||
        !takeCityTxt(text, kindCount, groundUnit, groundCell, reason))
        return fail();

    readCityPlan(folderPath, *this);
    placeCityTraffic();
    for (CityKind& kind : kinds)
        cityKindExtents(kind, 0);
    readExactBytes(folderPath, "city_zone.u8", kZoneCap, uint64_t(gridWidth) * gridHeight, zones);
    zoneWidth = gridWidth;
    zoneHeight = gridHeight;
    fileKindCount = uint32_t(kinds.size());
    rasterCount = fileKindCount;
    readExactBytes(folderPath, "city_ground.u8", kRasterCap, groundRasterBytes(), rasters);
    loaded = true;
    return true;
}

} // namespace qv
