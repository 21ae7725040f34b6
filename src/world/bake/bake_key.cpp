#include "world/bake/bake_key.h"

#include "base/fnv64.h"
#include "base/hash_lanes.h"

#include <algorithm>

namespace qv {

uint64_t bakeKeyHash(std::string_view bytes)
{
    Fnv64 hash;
    hash.bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return hash.value;
}

uint64_t fnv1aWords(uint64_t hash, const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (; count >= 8; p += 8, count -= 8)
        hash = fnv64Step(hash, hashLaneWord(p));
    for (; count > 0; ++p, --count)
        hash = fnv64Step(hash, *p);
    return hash;
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(at));
            break;
        }
        lines.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string describeKeyChanges(std::string_view stored, std::string_view current)
{
    const std::vector<std::string> storedLines = splitLines(stored);
    std::vector<std::pair<std::string, unsigned>> names;
    for (const std::string& line : splitLines(current)) {
        if (std::find(storedLines.begin(), storedLines.end(), line) != storedLines.end())
            continue;
        std::string_view rest = line;
        if (rest.size() >= 6 && rest.starts_with("input "))
            rest.remove_prefix(6);
        const std::string name(rest.substr(0, rest.find(' ')));
        auto seen = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == name; });
        if (seen == names.end())
            names.emplace_back(name, 1);
        else
            ++seen->second;
    }
    if (names.empty())
        return "the key";
    std::string text;
    for (const auto& [name, count] : names) {
        if (!text.empty())
            text += ", ";
        text += name;
        if (count >= 2)
            text += " (" + std::to_string(count) + ")";
    }
    return text;
}

} // namespace qv
