#include "world/bodies/body_rest.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace qv {

int32_t BodyRest::downAxisOf(const std::array<float, 9>& a, const Vector3& down, bool& negative)
{
    double dots[3];
    for (int r = 0; r < 3; ++r)
        dots[r] = a[3 * r] * down[0] + a[3 * r + 1] * down[1] + a[3 * r + 2] * down[2];
    int32_t best = dots[0] == 0 ? 1 : 0;
    for (int32_t r = best + 1; r < 3; ++r) {
        if (std::fabs(dots[r]) > std::fabs(dots[best]))
            best = r;
    }
    negative = dots[best] < 0;
    return best;
}

std::string BodyRest::contactKey(uint64_t identity, int32_t downAxis, bool negative,
                                 const std::vector<std::string>& names)
{
    std::string key = std::to_string(identity) + " " + std::to_string(downAxis) + (negative ? "-" : "+");
    for (const std::string& name : names)
        key += " " + name;
    return key;
}

const RestContacts& BodyRest::contactsFor(const WorldBody& body, const RestModel& model, int32_t downAxis,
                                          bool negative)
{
    const std::vector<std::string>& names = body.ground.wheelNodes;
    const auto [at, made] = contactSets_.try_emplace(contactKey(model.identity, downAxis, negative, names));
    RestContacts& set = at->second;
    if (!made || !model.mesh)
        return set;
    BodyFrame frame;
    frame.axes = model.axes;
    frame.unitsPerMetre = model.unitsPerMetre;
    frame.origin = model.origin;
    frame.downAxis = downAxis;
    frame.downSign = negative ? -1 : 1;
    ContactSet found = bodyContactPoints(*model.mesh, names, frame);
    set.contacts = std::move(found.contacts);
    for (const std::string& name : found.notFound)
        set.missing += (set.missing.empty() ? "" : ", ") + name;
    for (const BodyPart& pose : body.ground.nodes) {
        if (std::find(names.begin(), names.end(), pose.name) != names.end())
            continue;
        set.sprung = nodeSpan(*model.mesh, pose.name, frame, 0.15, 0.2);
        break;
    }
    return set;
}

void BodyRest::restBody(WorldBody& body, const RestModel& model, double metresPerUnit, double clock, bool commit,
                        double springHz, std::string& text)
{
    const int64_t start = plat::monotonicNs();
    body.ground.up = ground_.up();
    bool negative = false;
    const int32_t downAxis = downAxisOf(body.ground.unsprung, body.ground.up, negative);
    const RestContacts& set = contactsFor(body, model, downAxis, negative);
    RestSpring& spring = springs_[(body.modelKey * 0x9e3779b97f4a7c15ull) ^ body.id];
    const SprungPart* sprung = set.sprung && !set.sprung->underside.empty() ? &*set.sprung : nullptr;
    RestResult result;
    solveGroundRest(result, ground_, set, metresPerUnit, commit, body, sprung, spring, clock, springHz);

    std::vector<std::string> names;
    for (const RestContact& contact : set.contacts)
        names.push_back(contact.name);
    text = describeGroundRest(result, names, commit);
    if (!set.missing.empty())
        text += "; parts with no node or geometry: " + set.missing;
    if (result.refusal) {
        ++counts_.refused;
        counts_.lastRefusal = result.refusal;
    } else if (result.failure) {
        ++counts_.unsolved;
        counts_.lastFailure = result.failure;
    } else if (result.solved) {
        ++(commit ? counts_.rested : counts_.measuredOnly);
    }
    const double us = double(plat::monotonicNs() - start) / 1000.0;
    counts_.totalUs += us;
    counts_.longestUs = std::max(counts_.longestUs, us);
}

} // namespace qv
