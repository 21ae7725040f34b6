#include <algorithm>

#include "console/gpu.h"
#include "console/gpu_capture_hooks.h"
#include "console/gpu_trace.h"

namespace qv {

void Gpu::submit(DrawCmd& cmd)
{
    cmd.sequence = uint32_t(drawSequence++);
    cmd.packetRecord = packetRecordIndex;
    cmd.areaX1 = int16_t(draw.areaX1);
    cmd.areaY1 = int16_t(draw.areaY1);
    cmd.areaX2 = int16_t(draw.areaX2);
    cmd.areaY2 = int16_t(draw.areaY2);
    cmd.offsetX = int16_t(draw.offsetX);
    cmd.offsetY = int16_t(draw.offsetY);
    cmd.textureWindow = draw.textureWindow;
    cmd.maskSet = draw.maskSet;
    cmd.maskCheck = draw.maskCheck;
    cmd.sourceAddress = packetAddress;
    if (captureHooks && cmd.depth != 0)
        captureHooks->noteTextureSource(*this, cmd);
    frameDraws.push_back(cmd);
    if (cmd.kind != DrawCmd::vramWrite)
        ++counts.drawCommands;
    if (captureHooks && cmd.depth != 0)
        captureHooks->drawHook(*this, cmd);
    if (!rasterise)
        return;
    provenanceId = int32_t(cmd.sequence) + 1;
    workOutLineSkip();
    if (skipLines)
        ++counts.skippedDraws;
    if (cmd.depth == 1 || cmd.depth == 2)
        loadClut(cmd);
    switch (cmd.kind) {
    case DrawCmd::triangle: rasterTriangle(cmd, 0, 1, 2); break;
    case DrawCmd::quad:
        rasterTriangle(cmd, 0, 1, 2);
        rasterTriangle(cmd, 2, 1, 3);
        break;
    case DrawCmd::line: rasterLine(cmd); break;
    case DrawCmd::rectangle: rasterRectangle(cmd); break;
    default: break;
    }
}

void Gpu::recordVramWrite(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t kind, uint32_t sourceX,
                          uint32_t sourceY)
{
    VramWrite entry;
    entry.x = uint16_t(x);
    entry.y = uint16_t(y);
    entry.width = uint16_t(width);
    entry.height = uint16_t(height);
    entry.kind = kind;
    entry.sourceX = uint16_t(sourceX);
    entry.sourceY = uint16_t(sourceY);
    entry.pixels.reserve(std::size_t(width) * height);
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t column = 0; column < width; ++column)
            entry.pixels.push_back(vram.at(x + column, y + row));
    frameWrites.push_back(std::move(entry));

    DrawCmd cmd;
    cmd.kind = DrawCmd::vramWrite;
    cmd.vertexCount = 1;
    cmd.vertices[0].x = int32_t(x);
    cmd.vertices[0].y = int32_t(y);
    cmd.width = uint16_t(width);
    cmd.height = uint16_t(height);
    cmd.writeIndex = uint32_t(frameWrites.size() - 1);
    submit(cmd);
}

void Gpu::vblank()
{
    if (traceWriter)
        traceWriter->frameMark((traceWriter->frameMarks() + 1) * cyclesPerFrame);
    publishedDraws = frameDraws;
    publishedWrites = frameWrites;
    publishedDisplay = display;
    rowCopies.clear();
    if (captureHooks) {
        GpuCaptureHooks::Display state;
        state.width = display.width;
        state.height = display.height;
        state.interlace = display.interlace;
        state.colour24 = display.colour24;
        state.startX = display.startX;
        state.startY = display.startY;
        state.pal = display.pal;
        captureHooks->endFrame(state);
    }
    resetFrameCapture();
}

void Gpu::resetFrameCapture()
{
    frameDraws.clear();
    drawSequence = 0;
    frameWrites.clear();
    if (!provenanceMap)
        return;
    recordedPacketWords.clear();
    recordedPackets.clear();
    std::fill_n(provenanceMap.get(), Vram::pixelCount, 0);
    provenanceId = 0;
    packetRecordIndex = 0;
}

} // namespace qv
