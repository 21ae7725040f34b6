#include "render/frame/sprite_shapes.h"

#include "console/draw_cmd.h"
#include "render/pictures/vram_texels.h"

#include <algorithm>

namespace qv {

void SpriteShapes::note(const Vram& vram, const DrawCmd& cmd, const uint16_t* palette)
{
    Answer& answer = answers_[cmd.sequence];
    answer = {};
    if (cmd.blend < 2 || cmd.blend > 4) {
        answer.status = kNotAdditive;
        return;
    }
    if ((cmd.textureWindow & 0x3FF) != 0) {
        answer.status = kTextureWindow;
        return;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    cmd.texelBounds(left, top, right, bottom);
    if (right < left || bottom < top) {
        answer.status = kNoTexels;
        return;
    }
    const TextureImage image = decodeDrawWindow(vram, cmd, palette, left, top, right, bottom);
    std::unique_ptr<SpriteProfile>& shape = shapes_[image.contentKey];
    if (!shape) {
        shape = std::make_unique<SpriteProfile>(
            fitSpriteProfile(image.pixels.data(), image.width, image.height, float(left), float(top)));
        shape->where = {cmd.pageX,
                        cmd.pageY,
                        cmd.clutX,
                        cmd.clutY,
                        uint16_t(left),
                        uint16_t(top),
                        uint16_t(image.width),
                        uint16_t(image.height)};
        const uint64_t size = uint64_t(image.width) * image.height;
        texelsAnalysed += size;
        if (size > uint64_t(largestWidth) * largestHeight) {
            largestWidth = image.width;
            largestHeight = image.height;
        }
    }
    if (shape->accepted)
        answer.shape = shape.get();
    else
        answer.status = uint8_t(shape->reason);
}

const SpriteShapes::Answer* SpriteShapes::answerFor(uint32_t sequence) const
{
    const auto found = answers_.find(sequence);
    return found == answers_.end() ? nullptr : &found->second;
}

SpriteShapes::Answer SpriteShapes::find(const DrawCmd& cmd) const
{
    if (const Answer* answer = answerFor(cmd.sequence))
        return *answer;
    return {nullptr, cmd.depth != 0 ? kNotNotedTextured : kNotNotedPlain};
}

std::vector<const SpriteProfile*> SpriteShapes::analysed() const
{
    std::vector<const SpriteProfile*> out;
    out.reserve(shapes_.size());
    for (const auto& [key, shape] : shapes_)
        out.push_back(shape.get());
    return out;
}

} // namespace qv
