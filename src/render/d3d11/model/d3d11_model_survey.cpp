// The model survey of a run of the pass: what the drawable models will shade, which decides
// whether the depth is laid first.
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_pass.h"

#include <string>

namespace qv {

namespace {

constexpr uint8_t kWireframeView = 7;

std::string callName(const D3D11ModelCopy& copy, size_t primitive)
{
    return (copy.name.empty() ? std::string("a model") : copy.name) + " part " + std::to_string(primitive);
}

} // namespace

void D3D11ModelPass::surveyModels(const D3D11ModelFrame& frame, size_t count)
{
    survey = Survey{};
    // Every view but the normal one and the wireframe is a debug view, which shades every
    // call alike.
    survey.debugView = frame.viewMode != 0 && frame.viewMode != kWireframeView;
    for (size_t i = 0; frame.models && i < count && i < frame.models->size(); ++i) {
        const D3D11PlacedModel& model = (*frame.models)[i];
        if (!model.copy)
            continue;
        for (size_t p = 0; p < model.copy->primitives.size(); ++p) {
            const D3D11ModelCopy::Primitive& primitive = model.copy->primitives[p];
            // A part cut away wholly is drawn by no shading call.
            if (primitive.indexCount == 0 || primitive.cutAway ||
                (primitive.level >= 0 && primitive.level != model.level))
                continue;
            uint32_t& calls = primitive.transparent ? survey.seeThroughCalls : survey.opaqueCalls;
            std::string& first = primitive.transparent ? survey.firstSeeThrough : survey.firstOpaque;
            if (calls++ == 0)
                first = callName(*model.copy, p);
        }
    }
    depthPrepass = survey.debugView || survey.opaqueCalls != 0;
}

} // namespace qv
