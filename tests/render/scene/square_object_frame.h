#pragma once
// A console frame whose one object record names the square model, and a catalogue whose one
// entry (key 10) lends the square as its modern package: what the backends' object-model
// tests draw. The object's transform is the camera's own (turned to look down the world's
// -z), the title vouching for its camera; a triangle of three of its vertices links the
// frame's one draw to the kept frame. The pose hands the filler given, none by default.

#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "core/title_object.h"
#include "render/capture/scene_capture.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/square_model_asset.h"
#include "render/scene/model_catalogue.h"
#include "render/scene/one_entry_catalogue.h"

#include <algorithm>
#include <cmath>

namespace qv::test {

class SquareCatalogue final : public OneEntryCatalogue {
public:
    SquareCatalogue() : OneEntryCatalogue("square", 10, "pack/square") {}

    const CataloguePackage& packageFor(const std::string& name) override
    {
        static const CataloguePackage none;
        return name == entry.modernPackage ? loaded : none;
    }
    const ModelAssetView* lendAsset(const std::string& name) override
    {
        return name == entry.modernPackage ? &square.asset : nullptr;
    }
    void poseModel(const ModelPoseAsk& ask, std::vector<float>& values, ModelPoseAnswer& out) override
    {
        OneEntryCatalogue::poseModel(ask, values, out);
        out.filler = filler;
        out.exhausts = exhausts;
    }

    SquareModelAsset square;
    std::shared_ptr<const ModelDrawFiller> filler;
    bool exhausts = false; // the pose says the model draws its exhausts
};

// Fills the capture's last complete frame with the object and the GPU's list with its draw,
// through the camera given (rows as the title's geometry engine ran them).
inline void keepSquareObject(SceneCapture& capture, Gpu& gpu, const float (&camera)[9] = turnedCamera)
{
    CaptureFrame& kept = capture.frames[1];
    CaptureTransform& t = kept.transforms.emplace_back();
    for (int i = 0; i < 9; ++i) {
        t.rotation[i] = int16_t(std::lround(camera[i] * 4096));
        t.titleRotation[i] = camera[i];
    }
    t.state = 1;
    t.h = 120;
    t.ofx = 160 << 16;
    t.ofy = 120 << 16;
    t.hasTitleRotation = t.hasTitlePosition = t.titleUsable = 1;
    t.object = 0;
    TitleObject& object = kept.objects.emplace_back();
    object.id = 3;
    object.modelKey = 10;
    const int16_t points[3][3] = {{-50, -50, -300}, {50, -50, -300}, {0, 50, -300}};
    CaptureLink& link = capture.lastLinks.emplace_back();
    link.linked = 1;
    link.count = 3;
    for (uint32_t i = 0; i < 3; ++i) {
        CaptureVertex& record = kept.vertices.emplace_back();
        record.x = points[i][0], record.y = points[i][1], record.z = points[i][2];
        record.sz = 300;
        link.chosen[i] = i; // kept frame 0 when linked, 1 once the frame ended
    }
    DrawCmd& triangle = gpu.publishedDraws.emplace_back();
    triangle.kind = DrawCmd::triangle;
    triangle.vertexCount = 3;
    triangle.sequence = 1;
    triangle.areaX2 = 319, triangle.areaY2 = 239;
}

// Turns the square's object record by a fifth of a right angle about the square's own
// upward axis.
inline void turnSquare(CaptureTransform& t)
{
    const double c = std::cos(0.314), s = std::sin(0.314);
    const double turn[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
    int16_t turned[9] = {};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                sum += double(t.rotation[r * 3 + j]) * turn[j * 3 + k];
            turned[r * 3 + k] = int16_t(std::lround(sum));
        }
    std::copy(std::begin(turned), std::end(turned), t.rotation);
}

} // namespace qv::test
