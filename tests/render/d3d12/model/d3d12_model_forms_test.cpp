#include "render/d3d12/model/d3d12_model_forms.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(D3D12ModelFormsTest, EachFormTakesItsPrimitives)
{
    const PrimitiveMaterial none{};
    const PrimitiveMaterial plain{true, false, false};
    const PrimitiveMaterial masked{true, true, false};
    const PrimitiveMaterial glass{true, false, true};
    using F = ModelDrawForm;
    struct Case {
        F form;
        int32_t role;
        PrimitiveMaterial material;
        FormSweep sweep;
        bool taken;
    };
    const Case cases[] = {
        // Forms 1 to 4: roles 0 to 2, no glass.
        {F::FloorMap, 0, plain, {}, true},
        {F::FloorReflection, 2, masked, {}, true},
        {F::SelfShadow, 1, none, {}, true},
        {F::Motion, -1, plain, {}, false},
        {F::Motion, 0, glass, {}, false},
        // Depth: role 0 only, no glass; masked only in sweep 1 and only when split.
        {F::Depth, 0, plain, {false, false, 0}, true},
        {F::Depth, 0, plain, {false, false, 1}, false},
        {F::Depth, 0, masked, {false, false, 0}, false},
        {F::Depth, 0, masked, {false, false, 1}, false},
        {F::Depth, 0, masked, {true, false, 1}, true},
        {F::Depth, 0, masked, {true, false, 0}, false},
        {F::Depth, 1, plain, {true, false, 0}, false},
        {F::Depth, 0, glass, {true, false, 0}, false},
        // Opaque: plain primitives in sweep 0, the rest in the other; unsplit all in the other.
        {F::Opaque, 0, plain, {true, false, 0}, true},
        {F::Opaque, 0, plain, {true, false, 1}, false},
        {F::Opaque, 0, none, {true, false, 0}, true},
        {F::Opaque, 0, masked, {true, false, 0}, false},
        {F::Opaque, 0, masked, {true, false, 1}, true},
        {F::Opaque, 0, masked, {true, true, 0}, true},
        {F::Opaque, 1, plain, {true, false, 0}, false},
        {F::Opaque, 1, plain, {true, false, 1}, true},
        {F::Opaque, 0, plain, {false, false, 0}, false},
        {F::Opaque, 0, plain, {false, false, 1}, true},
        {F::Opaque, 0, glass, {false, false, 1}, false},
        // Wire takes glass too; glass takes whatever it is handed.
        {F::Wire, 2, glass, {}, true},
        {F::Wire, -1, plain, {}, false},
        {F::Glass, -1, plain, {}, true},
        {F::Glass, 0, glass, {}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(formTakes(c.form, c.role, c.material, c.sweep), c.taken) << "case " << i;
    }
}

} // namespace
} // namespace qv::test
