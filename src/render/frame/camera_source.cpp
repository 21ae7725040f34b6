#include "render/frame/camera_source.h"

#include <algorithm>

namespace qv {
namespace {

void takeRotation(CameraSource& out, const float rows[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.rotation[r * 3 + c] = rows[r][c];
}

CameraSource fromGround(const GroundViewCamera& ground, float groundScale)
{
    CameraSource out;
    out.positioned = true;
    std::copy(ground.rotation, ground.rotation + 9, out.rotation);
    std::copy(ground.position, ground.position + 3, out.position);
    out.lensH = ground.lensH;
    for (int i = 0; i < 2; ++i)
        out.screenOffset[i] = ground.offset[i] + ground.fraction[i];
    out.groundScale = groundScale;
    out.source = "the ground's";
    return out;
}

} // namespace

CameraSource makeCameraSource(const std::optional<GroundViewCamera>& ground, const ProjectionCamera* passCamera,
                              const std::optional<LensProjection>& ownPass, const std::optional<LensProjection>& stated,
                              float groundScale)
{
    if (ground)
        return fromGround(*ground, groundScale);
    CameraSource out;
    out.groundScale = groundScale;
    const bool own = ownPass.has_value();
    const std::optional<LensProjection>& projection = own ? ownPass : stated;
    if (projection && projection->h > 0.0f) {
        out.lensH = projection->h;
        out.lensScale = projection->lensScale;
        for (int i = 0; i < 2; ++i)
            out.screenOffset[i] = projection->offset[i] + projection->fraction[i];
    }
    const bool camera = passCamera && passCamera->inUse && passCamera->positioned;
    if (!camera) {
        if (projection)
            out.source = own ? "the projection of the camera's own pass; no camera position, so no world position"
                             : "the frame's stated projection; no camera position, so no world position";
        return out;
    }
    if (!projection) {
        out.source = "no camera: the world camera's own pass drew nothing this frame";
        return out;
    }
    out.positioned = true;
    takeRotation(out, passCamera->rotation);
    std::copy(passCamera->position, passCamera->position + 3, out.position);
    out.source = own ? "the world pass's" : "the frame's stated projection";
    return out;
}

CameraSource describeCameraSource(const CameraSourceInputs& in)
{
    float scale = 0.0f;
    if (in.groundIsTileSet ? in.tileSetScale.has_value() : in.builtScale.has_value())
        scale = in.groundIsTileSet ? *in.tileSetScale : *in.builtScale;
    if (!(scale > 0.0f))
        scale = in.sceneScale && *in.sceneScale > 0.0f ? *in.sceneScale : 0.0f;

    if (in.groundDrawable)
        return fromGround(in.groundCamera, scale);
    const auto camera = std::find_if(in.passCameras.begin(), in.passCameras.end(),
                                     [](const ProjectionCamera& c) { return c.inUse && c.positioned; });
    return makeCameraSource(std::nullopt, camera == in.passCameras.end() ? nullptr : &*camera, in.ownPass, in.stated,
                            scale);
}

} // namespace qv
