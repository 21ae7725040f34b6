#include "render/capture/frame_pairing.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "render/capture/frame_pose.h"
#include "render/capture/pack_cell.h"

namespace qv {
namespace {

constexpr std::size_t fewestPairs = 8;
constexpr uint64_t blockSeed = 0x14650fb0739d0383ull;
constexpr uint64_t fnvPrime = 0x100000001b3ull;
// How far an offset may stray from a motion for each unit of the point's distance.
constexpr float driftPerUnit = 0.00021143198f;
// Half the diagonal of an 8-unit bin of the consensus vote.
constexpr float halfBinDiagonal = 6.928203f;
constexpr float binSize = 8.0f;

using BlockMap = std::unordered_map<uint64_t, std::vector<VertexBlock>>;

float lengthOf(const CameraPoint& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

bool passTransform(const CaptureTransform& t, const FramePose& pose)
{
    if (t.h != pose.h || t.ofx != pose.offsetX || t.ofy != pose.offsetY)
        return false;
    for (int k = 0; k < 9; ++k) {
        if (!(std::fabs(float(t.rotation[k]) / 4096.0f - pose.rotation[k]) <= 0.0001f))
            return false;
    }
    return true;
}

uint64_t blockHash(const CaptureFrame& frame, const std::vector<uint32_t>& records)
{
    uint64_t hash = blockSeed;
    const auto mix = [&](int16_t value) {
        for (uint8_t byte : {uint8_t(value), uint8_t(uint16_t(value) >> 8)}) {
            hash ^= byte;
            hash *= fnvPrime;
        }
    };
    for (uint32_t index : records) {
        const CaptureVertex& v = frame.vertices[index];
        mix(v.x);
        mix(v.y);
        mix(v.z);
    }
    return hash;
}

float squaredGap(const CameraPoint& a, const CameraPoint& b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// The earlier instance a later one is a drawing of: the nearest unused one with as many
// records, unless a second lies almost as near. -1 when there is none or it is ambiguous.
int nearestInstance(const VertexBlock& later, const std::vector<VertexBlock>& earlier, const std::vector<bool>& used)
{
    int nearest = -1, second = -1;
    float nearestGap = 0, secondGap = 0;
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        if (used[i] || earlier[i].records.size() != later.records.size())
            continue;
        const float gap = squaredGap(earlier[i].position, later.position);
        if (nearest < 0 || gap < nearestGap) {
            second = nearest;
            secondGap = nearestGap;
            nearest = int(i);
            nearestGap = gap;
        } else if (second < 0 || gap < secondGap) {
            second = int(i);
            secondGap = gap;
        }
    }
    if (second >= 0 && secondGap < 16.0f * nearestGap && secondGap > 1.0f)
        return -1;
    return nearest;
}

// The element at index n/2 of the values in ascending order; 0 for none.
template <typename T>
T middleOf(std::vector<T>& values)
{
    if (values.empty())
        return T(0);
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

void CaptureFrame::vertexBlocks(const FramePose& pose, BlockMap& blocks) const
{
    blocks.clear();
    std::vector<std::vector<uint32_t>> byTransform(transforms.size());
    for (uint32_t i = 0; i < vertices.size(); ++i) {
        const uint32_t t = vertices[i].transform;
        if (t < transforms.size() && passTransform(transforms[t], pose))
            byTransform[t].push_back(i);
    }
    for (uint32_t t = 0; t < transforms.size(); ++t) {
        if (byTransform[t].empty())
            continue;
        const int16_t* r = transforms[t].rotation;
        const int32_t* tr = transforms[t].translation;
        VertexBlock block;
        for (int a = 0; a < 3; ++a)
            block.position[a] = -(float(r[a]) * float(tr[0]) + float(r[3 + a]) * float(tr[1]) +
                                  float(r[6 + a]) * float(tr[2])) /
                                4096.0f;
        block.records = std::move(byTransform[t]);
        const uint64_t hash = blockHash(*this, block.records);
        blocks[hash].push_back(std::move(block));
    }
}

void CaptureFrame::pairMotion(const CaptureFrame& earlier, const std::vector<bool>& paired, FramePairing& pairing) const
{
    std::vector<uint16_t> pairedDepths, unpairedDepths;
    for (uint32_t i = 0; i < vertices.size(); ++i)
        (i < paired.size() && paired[i] ? pairedDepths : unpairedDepths).push_back(vertices[i].sz);
    pairing.sz3Paired = middleOf(pairedDepths);
    pairing.sz3Unpaired = middleOf(unpairedDepths);
    std::vector<float> motions;
    for (const FramePairing::Pair& pair : pairing.pairs) {
        if (pair.laterIndex >= vertices.size() || pair.earlierIndex >= earlier.vertices.size())
            continue;
        const CaptureVertex& l = vertices[pair.laterIndex];
        const CaptureVertex& e = earlier.vertices[pair.earlierIndex];
        motions.push_back(std::hypot(float(l.sx - e.sx), float(l.sy - e.sy)));
    }
    pairing.pixelMotion = middleOf(motions);
}

void CaptureFrame::knowledgeFloor(const FramePose& pose, FramePairing& pairing) const
{
    const float* r = pose.rotation;
    const float ofx = float(pose.offsetX) / 65536.0f, ofy = float(pose.offsetY) / 65536.0f;
    std::vector<float> errors;
    for (const FramePairing::Pair& pair : pairing.pairs) {
        if (pair.laterIndex >= vertices.size())
            continue;
        const CameraPoint& p = pair.laterPoint;
        const float z = r[6] * p[0] + r[7] * p[1] + r[8] * p[2];
        const CaptureVertex& record = vertices[pair.laterIndex];
        if (z <= 1.0f || std::abs(record.sx) >= 1024 || std::abs(record.sy) >= 1024)
            continue;
        const float sx = float(pose.h) * (r[0] * p[0] + r[1] * p[1] + r[2] * p[2]) / z + ofx;
        const float sy = float(pose.h) * (r[3] * p[0] + r[4] * p[1] + r[5] * p[2]) / z + ofy;
        if (sx < -1024.0f || sx > 1024.0f || sy < -1024.0f || sy > 1024.0f)
            continue;
        errors.push_back(std::hypot(sx - float(record.sx), sy - float(record.sy)));
    }
    if (errors.size() < fewestPairs)
        return;
    std::sort(errors.begin(), errors.end());
    pairing.knowledgeCount = uint32_t(errors.size());
    pairing.knowledgeMedian = errors[errors.size() / 2];
}

bool followsMotion(const FramePairing::Pair& pair, const float* motion, float slack)
{
    const CameraPoint gap = {pair.laterPoint[0] - pair.earlierPoint[0] - motion[0],
                             pair.laterPoint[1] - pair.earlierPoint[1] - motion[1],
                             pair.laterPoint[2] - pair.earlierPoint[2] - motion[2]};
    return lengthOf(gap) <= lengthOf(pair.laterPoint) * driftPerUnit + 1.5f + slack;
}

void FramePairing::findConsensus()
{
    std::unordered_map<uint64_t, uint32_t> votes;
    std::vector<uint64_t> order;
    for (const Pair& pair : pairs) {
        const uint64_t bin = packCell((pair.laterPoint[0] - pair.earlierPoint[0]) / binSize,
                                      (pair.laterPoint[1] - pair.earlierPoint[1]) / binSize,
                                      (pair.laterPoint[2] - pair.earlierPoint[2]) / binSize);
        if (votes[bin]++ == 0)
            order.push_back(bin);
    }
    const uint64_t zeroBin = packCell(0, 0, 0);
    heldStation = votes.count(zeroBin) != 0 ? votes[zeroBin] : 0;
    uint64_t best = zeroBin;
    uint32_t bestVotes = 0;
    for (uint64_t bin : order) {
        if (bin != zeroBin && votes[bin] > bestVotes) {
            best = bin;
            bestVotes = votes[bin];
        }
    }
    if (bestVotes < fewestPairs)
        return;
    const auto cell = unpackCell(best);
    float estimate[3] = {float(cell[0]) * binSize, float(cell[1]) * binSize, float(cell[2]) * binSize};
    uint32_t followers = 0;
    for (float slack : {halfBinDiagonal, 0.0f}) {
        double sum[3] = {};
        followers = 0;
        for (const Pair& pair : pairs) {
            if (!followsMotion(pair, estimate, slack))
                continue;
            ++followers;
            for (int a = 0; a < 3; ++a)
                sum[a] += double(pair.laterPoint[a]) - double(pair.earlierPoint[a]);
        }
        if (followers < fewestPairs)
            return;
        for (int a = 0; a < 3; ++a)
            estimate[a] = float(sum[a] / followers);
    }
    for (int a = 0; a < 3; ++a)
        consensus[a] = -estimate[a];
    consensusFollowers = followers;
    hasConsensus = true;
}

uint64_t defaultPairDepth(const std::array<CaptureFrame, 4>& frames)
{
    const auto has = [&](std::size_t d) { return !frames[d].vertices.empty(); };
    for (std::size_t d = 0; d < 3; ++d) {
        bool deeper = false;
        for (std::size_t k = d + 1; k < 4; ++k)
            deeper = deeper || has(k);
        if (has(d) && deeper)
            return d;
    }
    for (std::size_t d = 0; d < 3; ++d) {
        if (has(d))
            return d;
    }
    return 1;
}

FramePairing pairFrames(const std::array<CaptureFrame, 4>& frames, int64_t depth, int32_t framesApart)
{
    FramePairing pairing;
    pairing.framesApart = framesApart;
    // A negative distance that reaches before depth 0 is no frame either.
    if (depth < 0 || framesApart == 0 || depth + framesApart > 3 || depth + framesApart < 0) {
        pairing.reason = "no such frame pair";
        return pairing;
    }
    const CaptureFrame& later = frames[std::size_t(depth)];
    const CaptureFrame& earlier = frames[std::size_t(depth + framesApart)];
    if (later.vertices.empty() || earlier.vertices.empty()) {
        pairing.reason = "a frame has no records";
        return pairing;
    }
    pairing.records = uint32_t(later.vertices.size());
    FramePose laterPose, earlierPose;
    if (!later.estimatePose(laterPose) || !earlier.estimatePose(earlierPose)) {
        pairing.reason = "neither frame has a plurality rotation to work in";
        return pairing;
    }
    BlockMap laterBlocks, earlierBlocks;
    later.vertexBlocks(laterPose, laterBlocks);
    earlier.vertexBlocks(earlierPose, earlierBlocks);
    pairing.blocks = uint32_t(laterBlocks.size());

    // The hashes in the order the later frame first drew them, so the pairs come in the
    // same order every time.
    std::vector<std::pair<uint32_t, uint64_t>> hashes;
    for (const auto& [hash, instances] : laterBlocks)
        hashes.emplace_back(instances.front().records.front(), hash);
    std::sort(hashes.begin(), hashes.end());

    std::vector<bool> paired(later.vertices.size(), false);
    for (const auto& [first, hash] : hashes) {
        const auto match = earlierBlocks.find(hash);
        if (match == earlierBlocks.end()) {
            ++pairing.notResent;
            continue;
        }
        std::vector<bool> used(match->second.size(), false);
        for (const VertexBlock& instance : laterBlocks[hash]) {
            const int partner = nearestInstance(instance, match->second, used);
            if (partner < 0) {
                ++pairing.unmatchedInstances;
                continue;
            }
            used[std::size_t(partner)] = true;
            ++pairing.pairedInstances;
            const VertexBlock& before = match->second[std::size_t(partner)];
            for (std::size_t k = 0; k < instance.records.size(); ++k) {
                FramePairing::Pair pair;
                pair.laterIndex = instance.records[k];
                pair.earlierIndex = before.records[k];
                const CaptureVertex& record = later.vertices[pair.laterIndex];
                if (!later.cameraPoint(record, pair.laterPoint) ||
                    !earlier.cameraPoint(earlier.vertices[pair.earlierIndex], pair.earlierPoint))
                    continue;
                pair.near = uint16_t(record.sz - 1) <= 7998;
                pairing.nearPairs += pair.near;
                pairing.pairs.push_back(pair);
                paired[pair.laterIndex] = true;
                ++pairing.covered;
            }
        }
    }
    if (pairing.pairs.size() < fewestPairs) {
        pairing.reason = "too few vertex blocks are re-sent between the two frames";
        return pairing;
    }
    later.pairMotion(earlier, paired, pairing);
    later.knowledgeFloor(laterPose, pairing);
    pairing.findConsensus();
    pairing.ok = true;
    pairing.reason.clear();
    return pairing;
}

} // namespace qv
