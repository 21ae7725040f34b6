#include "model/model_registry.h"

#include "base/number_text.h"
#include "base/text_utils.h"
#include "core/scene_parts.h"
#include "model/point_table.h"
#include "platform/file_read.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// A registry is a few hundred lines; a file far larger than any is refused unread.
constexpr plat::FileCap registryFileCap{"a model registry file", 16u << 20};
// Files deep in one chain of includes: the registry's own and three below it.
constexpr int includeDepthLimit = 4;

// A whole word as a finite float.
bool wholeFloat(const std::string& word, float& out)
{
    double value = 0;
    if (word.empty() || isBlank(word[0]) || !readWholeDouble(word, value) || !std::isfinite(value) ||
        std::fabs(value) > 3.4e38)
        return false;
    out = float(value);
    return true;
}

bool wholeNonNegative(const std::string& word, float& out)
{
    return wholeFloat(word, out) && out >= 0.0f;
}

// Hexadecimal digits, with an optional 0x, filling 64 bits at most.
bool readHexKey(const std::string& text, uint64_t& out)
{
    size_t at = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        at = 2;
    if (at == text.size() || text.size() - at > 16)
        return false;
    uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const int digit = hexDigitValue(text[at]);
        if (digit < 0)
            return false;
        value = value << 4 | uint64_t(digit);
    }
    out = value;
    return true;
}

// What one file's reading keeps of its own: its folder, depth, whether a model line stood in
// it, and its current entry.
struct FileReading {
    ModelRegistry& registry;
    std::filesystem::path folder;
    int depth = 0;
    bool hadModel = false;
    int current = -1;

    ModelRegistry::Entry* entry() { return current < 0 ? nullptr : &registry.entries[size_t(current)]; }
};

void readInclude(FileReading& file, const std::vector<std::string>& words)
{
    ModelRegistry& registry = file.registry;
    if (file.hadModel) {
        registry.lineNote("include is the file's: before its first model");
        return;
    }
    if (words.size() != 2) {
        registry.lineNote("include FILE");
        return;
    }
    if (file.depth + 1 >= includeDepthLimit) {
        registry.lineNote("include " + words[1] + ": more than " + std::to_string(includeDepthLimit) +
                          " files deep (a file that includes itself?)");
        return;
    }
    const std::filesystem::path joined = (file.folder / words[1]).lexically_normal();
    const std::string joinedName = joined.generic_string();
    std::string text;
    std::string reason;
    if (!readTextFile(joined, text, reason)) {
        registry.lineNote("include " + words[1] + ": " +
                          (plat::nothingAt(joined) ? "cannot open " + joinedName : reason));
        return;
    }
    const std::string fileName = registry.fileName;
    const int line = registry.line;
    readModelRegistry(registry, text, joined.parent_path(), joinedName, file.depth + 1);
    registry.fileName = fileName;
    registry.line = line;
}

void readAxes(FileReading& file, const std::vector<std::string>& words)
{
    ModelRegistry& registry = file.registry;
    if (!registry.entries.empty() || file.current >= 0) {
        registry.lineNote("axes is the file's: before the first model");
        return;
    }
    if (registry.axes.given) {
        registry.lineNote("axes: said twice");
        return;
    }
    if (words.size() != 4) {
        registry.lineNote("axes X Y Z");
        return;
    }
    std::string reason;
    if (!parseRegistryAxes(&words[1], registry.axes, reason))
        registry.lineNote(reason);
}

void readModel(FileReading& file, const std::vector<std::string>& words)
{
    ModelRegistry& registry = file.registry;
    file.hadModel = true;
    file.current = -1;
    if (words.size() < 3 || words[2].compare(0, 4, "key=") != 0) {
        registry.lineNote("model NAME key=HEX");
        return;
    }
    const std::string& name = words[1];
    uint64_t key = 0;
    if (!readHexKey(words[2].substr(4), key) || key == 0) {
        registry.lineNote("model " + name + ": key= needs a hexadecimal number");
        return;
    }
    for (size_t i = 0; i < registry.entries.size(); ++i) {
        if (registry.entries[i].key != key)
            continue;
        if (registry.entries[i].name == name) {
            file.current = int(i);
        } else {
            registry.lineNote("model " + name + ": " + words[2] + " is " + registry.entries[i].name +
                              "'s, and a second entry of a key is never drawn");
        }
        return;
    }
    ModelRegistry::Entry entry;
    entry.name = name;
    entry.key = key;
    registry.entries.push_back(std::move(entry));
    file.current = int(registry.entries.size() - 1);
}

void readPackage(FileReading& file, ModelRegistry::Entry& entry, const std::vector<std::string>& words)
{
    if (words.size() != 3) {
        file.registry.lineNote("package STYLE FOLDER");
        return;
    }
    const std::string& style = words[1];
    if (style != "modern" && style != "advanced") {
        file.registry.lineNote("package: the style is modern or advanced, not " + style);
        return;
    }
    if (words[2] == "-")
        return;
    const std::string folder = (file.folder / words[2]).lexically_normal().generic_string();
    std::string& first = style == "modern" ? entry.modernPackage : entry.advancedPackage;
    if (first.empty())
        first = folder;
    else
        (style == "modern" ? entry.moreModernPackages : entry.moreAdvancedPackages).push_back(folder);
}

void readStation(FileReading& file, ModelRegistry::Entry& entry, const std::vector<std::string>& words)
{
    int32_t index = 0;
    if (words.size() != 4 || !readWholeInt32(words[1], 10, index)) {
        file.registry.lineNote("station INDEX NODE ENTRY");
        return;
    }
    entry.stations.push_back({index, words[2], words[3]});
}

void readLaunch(FileReading& file, ModelRegistry::Entry& entry, const std::vector<std::string>& words)
{
    ModelRegistry::Launch launch;
    if (words.size() != 4 || words[2] != "near" || !wholeNonNegative(words[1], launch.seconds) ||
        !wholeNonNegative(words[3], launch.nearMetres) || !(launch.seconds == 0.0f || launch.nearMetres > 0.0f)) {
        file.registry.lineNote("launch SECONDS near METRES");
        return;
    }
    entry.launch = launch;
}

void readFlight(FileReading& file, ModelRegistry::Entry& entry, const std::vector<std::string>& words)
{
    ModelRegistry::Flight flight;
    bool good = words.size() >= 2 && words.size() % 2 == 0 && wholeNonNegative(words[1], flight.speedMps) &&
                flight.speedMps > 0.0f;
    for (size_t at = 2; good && at + 1 < words.size(); at += 2) {
        float value = 0;
        good = wholeNonNegative(words[at + 1], value);
        if (words[at] == "accel")
            flight.accelMps2 = value;
        else if (words[at] == "ignite")
            flight.igniteSeconds = value;
        else if (words[at] == "life")
            flight.lifeSeconds = value;
        else
            good = false;
    }
    if (!good) {
        file.registry.lineNote("flight SPEED_MPS [accel M_S2] [ignite SECONDS] [life SECONDS]");
        return;
    }
    entry.flight = flight;
}

void readDrops(FileReading& file, ModelRegistry::Entry& entry, const std::vector<std::string>& words)
{
    for (size_t i = 1; i < words.size(); ++i) {
        uint8_t id = 0;
        if (!partFromName(words[i], PartGroup::object, id)) {
            file.registry.lineNote("drops: " + words[i] + " is not an object effect class");
            continue;
        }
        entry.dropNames.push_back(words[i]);
        entry.dropMask |= uint32_t(1) << (id % 32);
    }
}

void readStill(FileReading& file, ModelRegistry::Entry& entry, const std::vector<std::string>& words)
{
    float value = 0;
    if (words.size() != 3 || !wholeFloat(words[2], value)) {
        file.registry.lineNote("still CONTROL V");
        return;
    }
    entry.stills.push_back({words[1], value});
}

void readBind(FileReading& file, ModelRegistry::Entry& entry, const std::vector<std::string>& words)
{
    ModelRegistry& registry = file.registry;
    if (words.size() < 4) {
        registry.lineNote("bind CONTROL CHANNEL T:V ...");
        return;
    }
    const std::string& control = words[1];
    ModelRegistry::Bind bind;
    bind.control = control;
    bind.channels.push_back({ModelRegistry::First, words[2], {}, {}});
    for (size_t at = 3; at < words.size(); ++at) {
        const std::string& word = words[at];
        const uint8_t combine = word == "x"     ? ModelRegistry::Times
                                : word == "max" ? ModelRegistry::Max
                                : word == "min" ? ModelRegistry::Min
                                                : ModelRegistry::First;
        ModelRegistry::Channel& channel = bind.channels.back();
        if (combine != ModelRegistry::First) {
            if (channel.points.empty()) {
                registry.lineNote("bind " + control + ": a channel with no table before " + word);
                return;
            }
            if (at + 1 == words.size()) {
                registry.lineNote("bind " + control + ": " + word + " needs a channel");
                return;
            }
            bind.channels.push_back({combine, words[++at], {}, {}});
            continue;
        }
        const size_t colon = word.find(':');
        float t = 0, v = 0;
        if (colon == std::string::npos || !wholeFloat(word.substr(0, colon), t) ||
            !wholeFloat(word.substr(colon + 1), v)) {
            registry.lineNote("bind " + control + ": not a T:V pair: " + word);
            return;
        }
        if (!channel.points.empty() && t < channel.points.back()) {
            registry.lineNote("bind " + control + ": the table's points must rise");
            return;
        }
        channel.points.push_back(t);
        channel.values.push_back(v);
    }
    if (bind.channels.back().points.empty()) {
        registry.lineNote("bind " + control + ": " + bind.channels.back().channel + " has no table");
        return;
    }
    entry.binds.push_back(std::move(bind));
}

} // namespace

bool readTextFile(const std::filesystem::path& path, std::string& text, std::string& reason)
{
    std::string bytes;
    if (!plat::readWholeFile(path, registryFileCap, bytes, reason))
        return false;
    text += bytes;
    return true;
}

bool ModelRegistry::load(const std::string& registryPath)
{
    path = registryPath;
    entries.clear();
    notes.clear();
    loaded = false;
    axes = Axes();
    std::string text;
    std::string reason;
    if (!readTextFile(registryPath, text, reason)) {
        // What stands in for the file (a folder, a pipe, one past its size) is said as the read said it.
        notes.push_back(plat::nothingAt(registryPath) ? registryPath + ": cannot open" : reason);
        return false;
    }
    readModelRegistry(*this, text, std::filesystem::path(registryPath).parent_path(), registryPath, 0);
    checkStations();
    loaded = true;
    return true;
}

void ModelRegistry::lineNote(const std::string& message)
{
    notes.push_back(fileName + ":" + std::to_string(line) + ": " + message);
}

void ModelRegistry::checkStations()
{
    for (const Entry& entry : entries)
        for (const Station& station : entry.stations)
            if (!findName(station.entry))
                notes.push_back(path + ": " + entry.name + ": station " + std::to_string(station.index) +
                                " names no entry " + station.entry);
}

const ModelRegistry::Entry* ModelRegistry::findKey(uint64_t key) const
{
    for (const Entry& entry : entries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

const ModelRegistry::Entry* ModelRegistry::findName(const std::string& name) const
{
    for (const Entry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void readModelRegistry(ModelRegistry& registry, const std::string& text, const std::filesystem::path& folder,
                       const std::string& fileName, int depth)
{
    FileReading file{registry, folder, depth};
    registry.fileName = fileName;
    registry.line = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++registry.line;
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::vector<std::string> words = splitWords(line.c_str());
        if (words.empty())
            continue;
        const std::string& token = words[0];
        if (token == "include") {
            readInclude(file, words);
            continue;
        }
        if (token == "axes") {
            readAxes(file, words);
            continue;
        }
        if (token == "model") {
            readModel(file, words);
            continue;
        }
        ModelRegistry::Entry* entry = file.entry();
        if (!entry) {
            registry.lineNote(token + " outside a model entry");
            continue;
        }
        if (token == "package")
            readPackage(file, *entry, words);
        else if (token == "station")
            readStation(file, *entry, words);
        else if (token == "launch")
            readLaunch(file, *entry, words);
        else if (token == "flight")
            readFlight(file, *entry, words);
        else if (token == "drops")
            readDrops(file, *entry, words);
        else if (token == "still")
            readStill(file, *entry, words);
        else if (token == "bind")
            readBind(file, *entry, words);
        else
            registry.lineNote("unknown directive " + token);
    }
}

bool parseRegistryAxes(const std::string words[3], ModelRegistry::Axes& axes, std::string& reason)
{
    ModelRegistry::Axes read;
    bool named[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string& word = words[i];
        const char letter = word.size() == 2 ? char(word[1] | 0x20) : 0;
        if (word.size() != 2 || (word[0] != '+' && word[0] != '-') || letter < 'x' || letter > 'z') {
            reason = "axes: " + word + " is not one of +x -x +y -y +z -z";
            return false;
        }
        const int axis = letter - 'x';
        if (named[axis]) {
            reason = "axes: each glTF axis once - " + word + " is named twice";
            return false;
        }
        named[axis] = true;
        read.axis[i] = axis;
        read.sign[i] = word[0] == '-' ? -1.0f : 1.0f;
    }
    // The permutation's sign: even for the three rotations of x y z.
    const bool even = (read.axis[1] - read.axis[0] + 3) % 3 == 1;
    const float determinant = (even ? 1.0f : -1.0f) * read.sign[0] * read.sign[1] * read.sign[2];
    if (determinant < 0) {
        reason = "axes: a mirror (determinant -1): both frames are right-handed, so the model would be drawn reflected";
        return false;
    }
    read.given = true;
    axes = read;
    return true;
}

bool ModelRegistry::Bind::evaluate(const std::vector<NamedValue>& named, float& out) const
{
    float combined = 0;
    for (const Channel& channel : channels) {
        const auto found = std::find_if(named.begin(), named.end(), [&](const NamedValue& value) {
            return strncmp(value.name, channel.channel.c_str(), sizeof value.name) == 0 &&
                   channel.channel.size() < sizeof value.name;
        });
        if (found == named.end())
            return false;
        combined = combineChannel(channel.combine, combined, tableValue(channel.points, channel.values, found->value));
    }
    if (channels.empty())
        return false;
    out = combined;
    return true;
}

} // namespace qv
