#include "base/format_text.h"
#include "world/bodies/rest_result.h"

#include <algorithm>

namespace qv {

namespace {

// The limits past which a worked-out rest is refused, as the text names them.
constexpr double refusedTurnDegrees = 6.0;
constexpr double refusedDepthCm = 25.0;

void addCentimetres(std::string& text, const double* metres, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        text += strprintf(" %+.1f", metres[i] * 100.0);
}

} // namespace

std::string describeGroundRest(const RestResult& r, const std::vector<std::string>& contacts, bool restingOn)
{
    if (!r.solved) {
        std::string text = std::string("as the title placed it: ") + (r.failure ? r.failure : "not solved");
        if (!r.contactWithoutGround.empty())
            text += " (" + r.contactWithoutGround + ")";
        return text;
    }
    std::string text;
    if (r.refusal)
        text = std::string("kept as the title placed it: ") + r.refusal +
               strprintf(" (%.1f deg, a contact %.1f cm under; at most %.0f deg and %.0f cm: a barrier or a wall it is "
                         "pushed into)",
                         r.refusalTurn, r.refusalDepth * 100.0, refusedTurnDegrees, refusedDepthCm);
    else
        text = restingOn ? "rests on the drawn ground" : "not rested (debug.body_ground off)";
    const int32_t count = std::clamp(r.contactsUsed, 0, RestResult::mostContacts);
    text += ": contacts";
    for (int32_t i = 0; i < count; ++i)
        text += " " + (size_t(i) < contacts.size() ? contacts[size_t(i)] : std::string("?"));
    text += "; gaps cm, as placed";
    addCentimetres(text, r.gapsPlaced.data(), count);
    text += ", rested";
    addCentimetres(text, r.gapsRested.data(), count);
    text += strprintf("; lift %.1f cm, %.2f deg from the title's own attitude, moved %+.1f cm up", r.clearance * 100.0,
                      r.turn, r.lift * 100.0);
    if (r.undersideMeasured)
        text += strprintf("; underside cm (ahead, behind), as placed %+.1f %+.1f, rested %+.1f %+.1f",
                          r.undersidePlaced[0] * 100.0, r.undersidePlaced[1] * 100.0, r.undersideRested[0] * 100.0,
                          r.undersideRested[1] * 100.0);
    if (r.springHz > 0)
        text += strprintf("; its spring (%.1f Hz) holds it %.2f deg off its rest; its pitch and roll deg, rested %+.3f "
                          "%+.3f, drawn %+.3f %+.3f",
                          r.springHz, r.springLean, r.pitchRollRested[0], r.pitchRollRested[1], r.pitchRollDrawn[0],
                          r.pitchRollDrawn[1]);
    if (r.heightsKnown)
        text += strprintf("; heights m (chassis, body), as placed %.4f %.4f, drawn %.4f %.4f; contacts over another "
                          "surface within 5 cm %d",
                          r.heightsPlaced[0], r.heightsPlaced[1], r.heightsDrawn[0], r.heightsDrawn[1],
                          r.contactsNearAnotherSurface);
    return text;
}

} // namespace qv
