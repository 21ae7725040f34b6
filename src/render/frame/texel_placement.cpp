#include "console/draw_cmd.h"
#include "render/capture/scene_capture.h"
#include "render/frame/console_frame_backend.h"

namespace qv {

CaptureUpload::Origin texelPlacement(const SceneCapture& capture, const DrawCmd& cmd)
{
    if (cmd.textureUpload >= capture.uploads.size())
        return {};
    const uint32_t maskX = cmd.textureWindow & 0x1F;
    const uint32_t maskY = cmd.textureWindow >> 5 & 0x1F;
    const uint32_t offsetX = cmd.textureWindow >> 10 & 0x1F;
    const uint32_t offsetY = cmd.textureWindow >> 15 & 0x1F;
    uint32_t u = (cmd.vertices[0].u & ~(maskX * 8)) | ((maskX & offsetX) * 8);
    const uint32_t v = (cmd.vertices[0].v & ~(maskY * 8)) | ((maskY & offsetY) * 8);
    if (cmd.depth == 1)
        u >>= 2;
    else if (cmd.depth == 2)
        u >>= 1;
    return capture.uploads[cmd.textureUpload].placeOf(u + cmd.pageX, v + cmd.pageY);
}

WorldOverlay::Upload overlayUpload(const SceneCapture& capture, const DrawCmd& cmd)
{
    WorldOverlay::Upload upload;
    if (cmd.textureUpload >= capture.uploads.size())
        return upload;
    const CaptureUpload::Origin origin = texelPlacement(capture, cmd);
    upload.head = &capture.uploads[cmd.textureUpload];
    upload.x = origin.x;
    upload.y = origin.y;
    return upload;
}

} // namespace qv
