// Whether a self-shadow slice still holds what its models would draw: the inputs it was last
// drawn from against this frame's, through the camera's moves, which shift the frame's origin
// and everything carried from it.
#include "render/model_pass/shadow_slice_keep.h"

#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/shadow_slice_fit.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

// Fills a primitive's morph weights (mdMorph0) with its pose's.
class Filler : public ModelDrawFiller {
public:
    explicit Filler(float weight) : weight_(weight) {}
    void fillDraw(const ModelDrawContext&, ModelDrawBlock& block) const override { block[16] = weight_; }

private:
    float weight_;
};

// A model of one node at a place in the world and another attached to it, their slice fitted
// from the sun around them, as seen from an eye.
struct Scene {
    std::array<double, 3> place{10, 2, -30};
    std::array<double, 3> attached{1.5, 0, 0}; // from the model's place
    std::array<float, 9> turn{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<double, 3> towardSun{0.35, 0.55, 0.75};
    std::array<double, 3> eye{0, 0, 0};
    double radius = 2.0;
    int32_t level = 0;
    float morph = -1; // negative: no filler
    bool painted = false;
    uint64_t asset = 7;

    ShadowSliceInputs inputs() const
    {
        const Filler filler(morph);
        const ModelPrimitiveView primitive;
        ModelAssetView assetView;
        assetView.serial = asset;
        assetView.primitives = std::span(&primitive, 1);
        PlacedModelView view;
        view.asset = &assetView;
        view.filler = morph >= 0 ? &filler : nullptr;
        if (painted)
            view.paint = std::make_shared<ModelPaintView>();
        const auto rowsAt = [&](const std::array<double, 3>& at) {
            std::array<float, 28> rows{};
            for (size_t r = 0; r < 3; ++r) {
                for (size_t c = 0; c < 3; ++c)
                    rows[r * 4 + c] = turn[r * 3 + c];
                rows[r * 4 + 3] = float(at[r] - eye[r]);
            }
            return rows;
        };
        const std::array<double, 3> second = {place[0] + attached[0], place[1] + attached[1], place[2] + attached[2]};
        const std::vector<ShadowSphere> spheres = {{place, radius}, {second, 0.5}};
        const std::vector<int32_t> slices = {0, 0};
        const ShadowSlice slice = fitShadowSlice(spheres, 0, slices, eye, shadowBasis(towardSun), kShadowMapSide);
        ShadowSliceInputs in;
        in.add(&view, &assetView, level, rowsAt(place), slice.rows);
        in.add(&view, &assetView, 0, rowsAt(second), slice.rows);
        return in;
    }
};

TEST(ShadowSliceKeepTest, ASliceIsKeptWhileItsModelsAndTheSunStandStill)
{
    const Scene drawnFrom;
    // clang-format off
    const struct {
        const char* what;
        void (*change)(Scene&);
        bool kept;
    } cases[] = {
        {"nothing changed", [](Scene&) {}, true},
        {"the camera moved by 137 m", [](Scene& s) { s.eye = {137.25, -3.5, 41.0}; }, true},
        {"the camera moved 300 m off", [](Scene& s) { s.eye = {-200.3, 10.1, 199.7}; }, true},
        // The slice is fitted around its models and goes where they go.
        {"both models moved by 30 m", [](Scene& s) { s.place[0] += 30; }, true},
        {"the attached model moved by a centimetre", [](Scene& s) { s.attached[0] += 0.01; }, false},
        // The sphere's radius comes from corners carried from the camera: its last bits change
        // as the camera moves, and the slice's rows with it.
        {"the fit grew by a float's last bit", [](Scene& s) { s.radius = 2.0 * (1.0 + 1.5e-7); }, true},
        {"the model turned", [](Scene& s) { s.turn = {0.9998f, 0, 0.02f, 0, 1, 0, -0.02f, 0, 0.9998f}; }, false},
        {"the model turned by a thousandth", [](Scene& s) { s.turn = {1, 0, 0.001f, 0, 1, 0, -0.001f, 0, 1}; }, false},
        {"the sun moved", [](Scene& s) { s.towardSun = {0.35, 0.56, 0.75}; }, false},
        {"another level", [](Scene& s) { s.level = 1; }, false},
        {"another asset", [](Scene& s) { s.asset = 8; }, false},
        {"its draws filled", [](Scene& s) { s.morph = 0; }, false},
        {"painted", [](Scene& s) { s.painted = true; }, false},
    };
    // clang-format on
    // A filler's blocks: the same pose keeps the slice, another morph weight does not.
    Scene posed, again, morphed;
    posed.morph = again.morph = 0.25f;
    morphed.morph = 0.5f;
    ShadowSliceKeep filled;
    filled.drawn(0, posed.inputs(), true);
    EXPECT_TRUE(filled.holds(0, again.inputs()));
    EXPECT_FALSE(filled.holds(0, morphed.inputs()));

    for (const auto& c : cases) {
        Scene now;
        c.change(now);
        ShadowSliceKeep keep;
        keep.drawn(2, drawnFrom.inputs(), true);
        EXPECT_EQ(keep.holds(2, now.inputs()), c.kept) << c.what;
        EXPECT_FALSE(keep.holds(1, now.inputs())) << "another slice, never drawn; " << c.what;
        keep.madeAgain();
        EXPECT_FALSE(keep.holds(2, now.inputs())) << "a map made again; " << c.what;
    }
    // A slice whose draws were not all done holds no whole drawing.
    ShadowSliceKeep keep;
    keep.drawn(0, drawnFrom.inputs(), false);
    EXPECT_FALSE(keep.holds(0, drawnFrom.inputs()));
    // Nor one of a model not known.
    ShadowSliceInputs unknown;
    unknown.add(nullptr, nullptr, 0, {}, {});
    keep.drawn(0, unknown, true);
    EXPECT_FALSE(keep.holds(0, unknown));
}

} // namespace
} // namespace qv
