#pragma once

// What the shared frame code asks of the Direct3D backend that runs it: render targets for
// the frame pictures, console textures by key or by draw, pictures and texture handles,
// the stage's readiness, ground uploads and the HUD overlay. A backend's implementation
// object derives from ConsoleFrameBackend, so one object serves both interfaces.

#include "render/capture/capture_records.h"
#include "render/pictures/replacement_key.h"

#include <cstdint>
#include <string>

namespace qv {

class SceneCapture;
struct DrawCmd;

// A backend's texture as batches see it.
struct BackendTexture {
    uint32_t width = 0;
    uint32_t height = 0;
    float scale = 1.0f;
    void* view = nullptr;
    // The texel of video memory the texture's first texel shows, in texels.
    int32_t originX = 0;
    int32_t originY = 0;
    // Whether any of its texels is kept by the opaque pass (one without the
    // semi-transparency bit) and by the translucent pass (one with it); both until known.
    uint8_t plainTexels = 1;
    uint8_t semiTexels = 1;
};

struct TargetSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool linear = false; // the picture is drawn in linear light and needs its radiance target
};

// The map cells of the built ground the title's own map changed (x0, y0, x1, y1, the last two
// past the last cell), handed to the backend to take in again.
struct GroundChange {
    bool set = false;
    int32_t rect[4] = {};
};

class PictureTargets {
public:
    virtual ~PictureTargets() = default;
    // (Re)creates the main picture target; on failure copies the backend's last error into
    // error when given.
    virtual bool ensureTarget(const TargetSize& size, std::string* error) = 0;
    // The same for one of two extra targets; index 2 or more fails.
    virtual bool ensureTargetAt(unsigned index, const TargetSize& size, std::string* error) = 0;
    // Makes target to the size of target from and copies its colour and depth.
    virtual bool copyTarget(int from, int to, std::string* error) = 0;
};

class ConsoleFrameBackend : public PictureTargets {
public:
    virtual const BackendTexture* findTexture(const ReplacementKey& key) = 0;
    // The texture registered under a draw's sequence number; a found one is stamped with
    // the backend's frame count.
    virtual const BackendTexture* findTextureById(uint32_t id) = 0;
    // A texture from 32-bit pixels (alpha << 24 | red << 16 | green << 8 | blue), appended
    // to the frame's pictures; its number counted from 1, 0 on failure.
    virtual int addImage(const uint32_t* pixels, int width, int height) = 0;
    // The stable handle of the source's texture (kind 0 replacement and HUD pictures, 1
    // the sun's); 0 when the source gives none.
    virtual int textureHandle(const void* source, unsigned kind) = 0;
    virtual void checkStageReady() = 0;
    virtual void uploadGround() = 0;
    virtual void refreshGround(const GroundChange& change) = 0;
    // Starts the HUD overlay the first time; gives its status text every time.
    virtual std::string startHudOverlay() = 0;
};

// Which upload a held draw's texels came from.
struct WorldOverlay {
    struct Upload {
        const CaptureUpload* head = nullptr;
        uint16_t x = 0; // the copy of the upload holding the draw's first texel
        uint16_t y = 0;
        uint8_t flag = 0;
    };
};

// The origin of the placement of the command's upload that holds its first texel.
CaptureUpload::Origin texelPlacement(const SceneCapture& capture, const DrawCmd& cmd);

// The upload a held draw keeps; all zero when the draw names no upload the capture holds.
WorldOverlay::Upload overlayUpload(const SceneCapture& capture, const DrawCmd& cmd);

} // namespace qv
