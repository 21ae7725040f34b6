#pragma once
// A Streamline link over the fake interposer, on a software Direct3D 12 device.

#include "fake_interposer.h"
#include "platform/os_backend.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/vendor_links/d3d12_streamline_link.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv::test {

// A link over the fake interposer, loaded for DLSS and Reflex on a software device.
struct LinkRig {
    TempFolder folder;
    plat::FakeOs os{folder.root()};
    plat::ScopedOs installed{os};
    FakeInterposer fake;
    D3D12GpuRig device{true};
    std::unique_ptr<StreamlineLink> link;

    std::filesystem::path programFolder() const { return folder.root(); }
    void install()
    {
        std::filesystem::path program;
        std::string reason;
        ASSERT_TRUE(plat::programPath(program, reason)) << reason;
        fake.installInto(os, program.parent_path());
        link = std::make_unique<StreamlineLink>(program.parent_path(), trustEveryFile);
    }
    bool load(std::string& reason, bool dlss = true, bool reflex = true)
    {
        testing::internal::CaptureStdout();
        const bool ok = link->loadStreamline(reason, dlss, reflex);
        testing::internal::GetCapturedStdout();
        return ok;
    }
};

} // namespace qv::test
