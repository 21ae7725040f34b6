#include "render/d3d12/lights/d3d12_frame_light_keys.h"

#include <algorithm>
#include <map>

namespace qv {

std::vector<FrameLightKey> frameLightKeys(std::span<const FrameLightEntry> lights)
{
    std::vector<FrameLightKey> keys;
    for (const FrameLightEntry& light : lights)
        if (light.reach > 0.0f && light.measuredTable < 0)
            keys.push_back({light.position[0], light.position[1], light.position[2], double(light.reach)});
    return keys;
}

std::vector<float> lampMap(std::span<const FrameLightKey> current, std::span<const FrameLightKey> previous,
                           uint32_t lastLightCount)
{
    std::map<FrameLightKey, uint32_t> numbers;
    const size_t visited = std::min<size_t>(lastLightCount, previous.size());
    for (size_t j = 0; j < visited; ++j)
        numbers.try_emplace(previous[j], uint32_t(j));
    const size_t entries = std::max<size_t>({current.size(), size_t(lastLightCount), 1});
    std::vector<float> map(entries * 4, kLampMapUnset);
    for (size_t i = 0; i < current.size(); ++i) {
        const auto found = numbers.find(current[i]);
        if (found == numbers.end())
            continue;
        map[i * 4] = float(found->second);
        map[size_t(found->second) * 4 + 1] = float(i);
    }
    return map;
}

} // namespace qv
