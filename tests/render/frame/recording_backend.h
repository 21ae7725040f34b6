#pragma once
// A frame backend for tests and benchmarks that finds every texture (keyed ones at the
// page the tests use, by-draw ones at 0) and records what the frame builder asked of it.

#include "render/frame/console_frame_backend.h"
#include "world/ground/terrain_stage.h"

#include <string>
#include <vector>

namespace qv::test {

class RecordingBackend : public ConsoleFrameBackend {
public:
    bool ensureTarget(const TargetSize&, std::string*) override { return true; }
    bool ensureTargetAt(unsigned, const TargetSize&, std::string*) override { return true; }
    bool copyTarget(int, int, std::string*) override { return true; }
    const BackendTexture* findTexture(const ReplacementKey& key) override
    {
        keys.push_back(key);
        return &keyed;
    }
    const BackendTexture* findTextureById(uint32_t id) override
    {
        ids.push_back(id);
        return &byDraw;
    }
    int addImage(const uint32_t* pixels, int width, int height) override
    {
        images.emplace_back(pixels, pixels + width * height);
        return int(images.size());
    }
    int textureHandle(const void*, unsigned) override { return 0; }
    // The stage it draws, when given, is ready once a ground was uploaded, as a device's is.
    void checkStageReady() override
    {
        ++stageChecks;
        if (drawnStage)
            drawnStage->backendReady = groundUploads > 0;
    }
    void uploadGround() override { ++groundUploads; }
    void refreshGround(const GroundChange& change) override { refreshes.push_back(change); }
    std::string startHudOverlay() override { return hudOverlayStatus; }

    // Forgets what was asked, keeping the storage.
    void forget()
    {
        keys.clear();
        ids.clear();
        images.clear();
    }

    BackendTexture keyed{64, 256, 1.0f, nullptr, 640, 0};
    BackendTexture byDraw{256, 256, 1.0f, nullptr, 0, 0};
    std::vector<ReplacementKey> keys;
    std::vector<uint32_t> ids;
    std::vector<std::vector<uint32_t>> images;
    TerrainStage* drawnStage = nullptr;
    int stageChecks = 0;
    int groundUploads = 0;
    std::vector<GroundChange> refreshes;
    std::string hudOverlayStatus;
};

} // namespace qv::test
