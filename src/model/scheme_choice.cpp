#include "model/scheme_choice.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace qv {

std::string paletteHashText(uint64_t hash)
{
    char text[24];
    std::snprintf(text, sizeof text, " %016" PRIX64, hash);
    return text;
}

std::vector<int32_t> schemesHolding(const std::vector<const std::vector<uint64_t>*>& lists,
                                    const std::vector<uint64_t>& sampled)
{
    std::vector<int32_t> out;
    for (size_t i = 0; i < lists.size(); ++i) {
        const std::vector<uint64_t>* list = lists[i];
        if (!list || list->empty())
            continue;
        const bool holds = std::all_of(sampled.begin(), sampled.end(), [&](uint64_t hash) {
            return std::find(list->begin(), list->end(), hash) != list->end();
        });
        if (holds)
            out.push_back(int32_t(i));
    }
    return out;
}

int32_t pickScheme(const std::vector<const std::vector<uint64_t>*>& lists, const std::vector<uint64_t>& sampled,
                   int32_t current, std::string& status)
{
    const std::string n = std::to_string(sampled.size());
    const std::vector<int32_t> candidates = schemesHolding(lists, sampled);
    if (candidates.size() == 1) {
        status = "the one scheme whose palettes hold the " + n + " it sampled";
        return candidates[0];
    }
    if (candidates.empty()) {
        const bool valid = current >= 0 && size_t(current) < lists.size();
        status = "no scheme's palettes hold the " + n +
                 " it sampled: " + (valid ? "the one it was drawn as" : "the first");
        return valid ? current : 0;
    }
    const bool among = std::find(candidates.begin(), candidates.end(), current) != candidates.end();
    status = std::to_string(candidates.size()) + " schemes' palettes hold the " + n +
             " it sampled: " + (among ? "the one it was drawn as" : "the first of them");
    return among ? current : candidates[0];
}

std::string noLiveryText(const std::string& titleName, const std::vector<uint64_t>& sampled)
{
    std::string text = titleName.empty() ? "the title names no livery"
                                         : "no livery of its package is named " + titleName;
    if (sampled.empty()) {
        text += ", and it sampled no palette";
    } else {
        text += ", and none holds its " + std::to_string(sampled.size()) + " palettes:";
        for (size_t i = 0; i < sampled.size() && i < 4; ++i)
            text += paletteHashText(sampled[i]);
    }
    return text + "; instead: ";
}

const AircraftDescription::Livery* findLiveryBySelect(const AircraftDescription& description, const std::string& name)
{
    if (name.empty())
        return nullptr;
    for (const AircraftDescription::Livery& livery : description.liveries)
        if (livery.isFolder && std::find(livery.select.begin(), livery.select.end(), name) != livery.select.end())
            return &livery;
    return nullptr;
}

} // namespace qv
