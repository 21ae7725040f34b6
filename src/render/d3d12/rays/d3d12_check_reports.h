#pragma once
// The report texts of this backend's checks across frames: how the device rounds into eight
// bits, the ray-traced depth check and the radiance cache. Each reads what the check keeps;
// the depth check's and the cache's readings are kept in the texts they were formatted into.

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D12RadianceCache;
struct RoundingRecord;
struct RayDepthCheck;

// The words of rounding rule `code`: its truncation width and ties, or the value as it is.
std::string roundingRuleText(int32_t code);
// "not measured", the rule found and ", measured", or what was seen when no rule held.
std::string describeRounding(const RoundingRecord& result);

// The depth check's report line: asked, traced and not yet read, why it cannot run, the last
// result, or never asked. A traced check whose frame the GPU has passed (`completed`) is read
// first into `lastText`, which keeps the result across asks.
std::string rayDepthReport(RayDepthCheck& state, uint64_t completed, std::string& lastText);

// The counted line of one frame's radiance cache use: the entries in use, and the path
// tracer's count words (past the first surface, ended in the sky, in the cache, at their
// most bounces, by roulette, with no way drawn, queries not answered, hits whose ray was too
// short, hits reached by narrow lobes alone, bounces).
std::string radianceCountsText(const std::array<uint32_t, 10>& words, uint64_t entriesInUse, float moverCells);

// The radiance cache's head line and its counts line; `countsText` is the last counts text read.
std::string radianceCacheReport(const D3D12RadianceCache& cache, const std::string& countsText);

} // namespace qv
