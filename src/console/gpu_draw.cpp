#include "console/gpu.h"
#include "console/gpu_capture_hooks.h"
#include "console/gpu_words.h"

namespace qv {

// Turns the drawing packets into draw commands: the opcode's bits say raw texture (0),
// semi-transparent (1), textured (2), quad or polyline (3) and shaded (4); rectangles
// take their size from bits 3 and 4.
namespace {

void setColour(DrawVertex& vertex, uint32_t word)
{
    vertex.r = uint8_t(word);
    vertex.g = uint8_t(word >> 8);
    vertex.b = uint8_t(word >> 16);
}

} // namespace

void Gpu::drawPolygon(uint32_t opcode)
{
    const bool textured = opcode & 0x04;
    const bool shaded = opcode & 0x10;
    DrawCmd cmd;
    cmd.kind = (opcode & 0x08) ? DrawCmd::quad : DrawCmd::triangle;
    cmd.vertexCount = (opcode & 0x08) ? 4 : 3;
    std::size_t at = 1;
    GpuCaptureHooks::PolygonWords words;
    words.count = cmd.vertexCount;
    for (int i = 0; i < cmd.vertexCount; ++i) {
        DrawVertex& vertex = cmd.vertices[i];
        const std::size_t colourAt = shaded && i > 0 ? at++ : 0;
        setColour(vertex, packet[colourAt]);
        const std::size_t positionAt = at++;
        const uint32_t position = packet[positionAt];
        if (captureHooks) {
            words.colours[i] = packet[colourAt];
            words.colourTags[i] = packetTags[colourAt];
            words.positions[i] = position;
            words.positionTags[i] = packetTags[positionAt];
            words.sources[i] = packetAddresses[positionAt];
        }
        vertex.x = signExtend11(position & 0x7FF) + draw.offsetX;
        vertex.y = signExtend11((position >> 16) & 0x7FF) + draw.offsetY;
        if (!textured)
            continue;
        const uint32_t texture = packet[at++];
        vertex.u = texture & 0xFF;
        vertex.v = (texture >> 8) & 0xFF;
        if (i == 0) {
            cmd.clutX = uint16_t(((texture >> 16) & 0x3F) * 16);
            cmd.clutY = uint16_t((texture >> 22) & 0x1FF);
        } else if (i == 1) {
            setDrawMode(texture >> 16, true);
        }
    }
    cmd.blend = (opcode & 0x02) ? draw.blend : 0;
    cmd.depth = textured ? draw.depth : 0;
    cmd.shaded = shaded;
    cmd.raw = opcode & 0x01;
    cmd.dither = (shaded || (textured && !cmd.raw)) && draw.dither;
    cmd.pageX = draw.pageX;
    cmd.pageY = draw.pageY;
    if (captureHooks)
        captureHooks->linkVertices(words, uint32_t(drawSequence));
    submit(cmd);
}

void Gpu::drawLines(uint32_t opcode)
{
    if (packet.size() < 2)
        return;
    const bool shaded = opcode & 0x10;
    DrawCmd cmd;
    cmd.kind = DrawCmd::line;
    cmd.vertexCount = 2;
    cmd.blend = (opcode & 0x02) ? draw.blend : 0;
    cmd.shaded = shaded;
    cmd.dither = draw.dither;
    auto positioned = [this](DrawVertex& vertex, uint32_t position) {
        vertex.x = signExtend11(position & 0x7FF) + draw.offsetX;
        vertex.y = signExtend11((position >> 16) & 0x7FF) + draw.offsetY;
    };
    DrawVertex previous;
    setColour(previous, packet[0]);
    positioned(previous, packet[1]);
    std::size_t at = 2;
    while (at < packet.size()) {
        DrawVertex next;
        setColour(next, shaded ? packet[at++] : packet[0]);
        if (at >= packet.size())
            break;
        positioned(next, packet[at++]);
        DrawCmd segment = cmd;
        segment.vertices[0] = previous;
        segment.vertices[1] = next;
        submit(segment);
        previous = next;
    }
}

void Gpu::drawRectangle(uint32_t opcode)
{
    const bool textured = opcode & 0x04;
    DrawCmd cmd;
    cmd.kind = DrawCmd::rectangle;
    cmd.vertexCount = 1;
    DrawVertex& vertex = cmd.vertices[0];
    setColour(vertex, packet[0]);
    vertex.x = signExtend11(packet[1] & 0x7FF) + draw.offsetX;
    vertex.y = signExtend11((packet[1] >> 16) & 0x7FF) + draw.offsetY;
    std::size_t at = 2;
    if (textured) {
        const uint32_t texture = packet[at++];
        vertex.u = texture & 0xFF;
        vertex.v = (texture >> 8) & 0xFF;
        cmd.clutX = uint16_t(((texture >> 16) & 0x3F) * 16);
        cmd.clutY = uint16_t((texture >> 22) & 0x1FF);
    }
    static constexpr uint16_t sizes[4] = {0, 1, 8, 16};
    const uint32_t sizeCode = (opcode >> 3) & 3;
    if (sizeCode == 0) {
        cmd.width = uint16_t(packet[at] & 0x3FF);
        cmd.height = uint16_t((packet[at] >> 16) & 0x1FF);
    } else {
        cmd.width = cmd.height = sizes[sizeCode];
    }
    cmd.blend = (opcode & 0x02) ? draw.blend : 0;
    cmd.depth = textured ? draw.depth : 0;
    cmd.raw = opcode & 0x01;
    cmd.flipX = draw.flipX;
    cmd.flipY = draw.flipY;
    cmd.pageX = draw.pageX;
    cmd.pageY = draw.pageY;
    submit(cmd);
}

} // namespace qv
