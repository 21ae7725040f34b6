#include "atmo_stage_fixture.h"
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/dxgi_adapter.h"
#include "world/atmosphere/atmo_gpu.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

using namespace plat::gfx;

struct Device {
    Device()
    {
        Ref<DxgiFactory> factory = DxgiFactory::create();
        Ref<DxgiAdapter> adapter;
        EXPECT_EQ(factory->enumAdapters(0, adapter), Result::Ok);
        EXPECT_EQ(adapter->createD3d11Device(device, context), Result::Ok);
    }
    Ref<D3d11Device> device;
    Ref<D3d11Context> context;
};

TEST(AtmoGpuTest, TablesOfFourFloatsToDrawAndSample)
{
    Device d;
    AtmoTables tables;
    std::string reason;
    ASSERT_TRUE(makeAtmoTables(*d.device, tables, reason)) << reason;
    for (size_t i = 0; i < AtmoTables::count; ++i) {
        const AtmoTableTexture& t = tables.tables[i];
        ASSERT_TRUE(t.texture && t.target && t.view);
        EXPECT_EQ(t.texture->desc().width, AtmoTables::sizes[i][0]);
        EXPECT_EQ(t.texture->desc().height, AtmoTables::sizes[i][1]);
        EXPECT_EQ(t.texture->desc().format, DXGI_FORMAT_R32G32B32A32_FLOAT);
        EXPECT_EQ(t.texture->desc().mipLevels, 1u);
        EXPECT_EQ(t.texture->desc().usage, D3d11Usage::Default);
        EXPECT_EQ(t.texture->desc().bindFlags, kBindShaderResource | kBindRenderTarget);
    }
}

TEST(AtmoGpuTest, ARefusedTableMakesNothing)
{
    struct Case {
        uint64_t refusedCall; // counted from the first table's texture
        const char* reason;
    };
    // Each table asks for its texture, then its two views.
    const Case cases[] = {
        {1, "the device would not give us the atmosphere's tables"},
        {3, "the device would not give us the atmosphere's tables"},
        {13, "cannot allocate atmospheric transport tables"},
        {18, "cannot allocate atmospheric transport tables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusedCall);
        Device d;
        d.device->script().refuseCallNumber(c.refusedCall);
        AtmoTables tables;
        std::string reason;
        EXPECT_FALSE(makeAtmoTables(*d.device, tables, reason));
        EXPECT_EQ(reason, c.reason);
        for (const AtmoTableTexture& t : tables.tables)
            EXPECT_FALSE(t.texture);
    }
    // A texture the device refuses leaves the views unasked.
    Device d;
    d.device->script().refuseCall("createTexture2D");
    d.device->script().refuseCall("createRenderTargetView");
    AtmoTableTexture table;
    EXPECT_FALSE(makeAtmoTableTexture(*d.device, 32, 32, table));
    const std::vector<std::string> messages = d.device->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("createTexture2D"), std::string::npos);
}

TEST(AtmoGpuTest, TheBlockIsUploadedAtTheFitsAltitude)
{
    // A default block is updated in place, a dynamic one (as the backends keep it) mapped.
    for (const bool dynamic : {false, true}) {
        Device d;
        AtmoStage stage;
        prepareStage(stage);
        stage.altitudeUnits = 400.0f; // the frame's own altitude: the upload takes the fit's
        stage.buildConstants();
        D3d11BufferDesc desc;
        desc.byteWidth = sizeof(AtmoConstants);
        desc.bindFlags = kBindConstantBuffer;
        if (dynamic) {
            desc.usage = D3d11Usage::Dynamic;
            desc.cpuAccess = kCpuWrite;
        }
        Ref<D3d11Buffer> buffer;
        ASSERT_EQ(d.device->createBuffer(desc, nullptr, buffer), Result::Ok);
        uploadAtmoConstants(*d.context, *buffer, stage);

        D3d11BufferDesc readDesc = desc;
        readDesc.usage = D3d11Usage::Staging;
        readDesc.bindFlags = 0;
        readDesc.cpuAccess = kCpuRead;
        Ref<D3d11Buffer> readBack;
        ASSERT_EQ(d.device->createBuffer(readDesc, nullptr, readBack), Result::Ok);
        d.context->copyResource(*readBack, *buffer);
        D3d11Mapped mapped;
        ASSERT_EQ(d.context->map(*readBack, 0, D3d11MapKind::Read, mapped), Result::Ok);
        AtmoConstants uploaded;
        std::memcpy(&uploaded, mapped.data, sizeof uploaded);
        d.context->unmap(*readBack, 0);

        AtmoConstants expected;
        stage.envConstants(expected);
        EXPECT_EQ(std::memcmp(&uploaded, &expected, sizeof uploaded), 0) << dynamic;
        EXPECT_FLOAT_EQ(uploaded.atmoCam[0], 40.0f * 0.25f) << dynamic;
        EXPECT_FLOAT_EQ(stage.constants.atmoCam[0], 400.0f * 0.25f);
    }
}

} // namespace
} // namespace qv
