#pragma once
// A started Direct3D 11 renderer in the advanced ground's mode whose forest assets are made
// small and at once, and the wait for its world programs: the world's tests start here.
#include "d3d11_ground_probe.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "renderer_fixture.h"
#include "world/ground/small_ground_scene.h"
#include "world/ground/terrain_stage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qv {

class D3D11GroundFixture : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        D3D11HubProbe::options(*impl).terrainMode = TerrainMode::advanced;
        test::groundState(D3D11HubProbe::ground(*impl)).makeTrees = test::smallTreeAssets;
    }

    // Asks for the world programs as the frames do until they are made.
    bool waitForWorldPrograms(std::vector<std::string>* reasons = nullptr)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        ::testing::internal::CaptureStdout();
        bool made = false;
        while (!made && std::chrono::steady_clock::now() < until) {
            impl->checkStageReady();
            made = test::groundState(D3D11HubProbe::ground(*impl)).programsMade;
            if (reasons && (reasons->empty() || reasons->back() != D3D11HubProbe::scene(*impl).terrain->notReadyReason))
                reasons->push_back(D3D11HubProbe::scene(*impl).terrain->notReadyReason);
            if (!made && !test::groundState(D3D11HubProbe::ground(*impl)).error.empty())
                break;
            if (!made)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        printed = ::testing::internal::GetCapturedStdout();
        return made;
    }

    std::unique_ptr<D3D11Renderer> renderer;
    D3D11Renderer::Impl* impl = nullptr;
    std::string printed;
};

} // namespace qv
