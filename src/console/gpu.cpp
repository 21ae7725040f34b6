#include "console/gpu.h"

#include "console/gpu_capture_hooks.h"
#include "console/gpu_trace.h"

namespace qv {

Gpu::Gpu() = default;

Gpu::~Gpu()
{
    stopTrace();
}

void Gpu::writeGp1(uint32_t word)
{
    if (traceWriter && ((word >> 24) & 0x3F) <= 9 && ((word >> 24) & 0x3F) != 4)
        traceWriter->writeGp1(word);
    switch (word >> 24) {
    case 0x00: reset(); break;
    case 0x01:
        abandonPacket();
        if (transfer == Transfer::toVram)
            transfer = Transfer::none;
        break;
    case 0x02: break;
    case 0x03: display.enabled = (word & 1) == 0; break;
    case 0x04: display.dmaDirection = word & 3; break;
    case 0x05:
        display.startX = word & 0x3FF;
        display.startY = (word >> 10) & 0x1FF;
        break;
    case 0x06: display.horizontalRange = word & 0xFFFFFF; break;
    case 0x07: display.verticalRange = word & 0xFFFFF; break;
    case 0x08: {
        static constexpr uint16_t widths[4] = {256, 320, 512, 640};
        display.mode = word & 0xFF;
        display.width = (word & 0x40) ? 368 : widths[word & 3];
        display.interlace = word & 0x20;
        display.height = (word & 0x24) == 0x24 ? 480 : 240;
        display.colour24 = word & 0x10;
        display.pal = word & 0x08;
        break;
    }
    case 0x09: display.textureDisableAllowed = word & 1; break;
    case 0x10: gpuInfo(word); break;
    default:
        ++counts.unrecognised;
        counts.lastUnrecognised = word;
        break;
    }
}

void Gpu::gpuInfo(uint32_t word)
{
    switch (word & 0xF) {
    case 3: readLatch = uint32_t(draw.areaY1) << 10 | uint32_t(draw.areaX1); break;
    case 4: readLatch = uint32_t(draw.areaY2) << 10 | uint32_t(draw.areaX2); break;
    case 5: readLatch = ((uint32_t(draw.offsetY) << 11) & 0x3FFFFF) | (uint32_t(draw.offsetX) & 0x7FF); break;
    case 7: readLatch = 2; break;
    default: break;
    }
}

uint32_t Gpu::readStatus() const
{
    uint32_t status = (draw.drawMode & 0x7FF) | uint32_t(draw.maskSet) << 11 | uint32_t(draw.maskCheck) << 12 |
                      uint32_t(oddField) << 13;
    if (draw.drawMode & 0x800)
        status |= 1u << 15;
    status |= uint32_t(display.colour24) << 21 | uint32_t(display.interlace) << 22 | uint32_t(!display.enabled) << 23;
    status |= 1u << 25 | 1u << 28;
    if (transfer == Transfer::none)
        status |= 1u << 26;
    if (transfer == Transfer::fromVram)
        status |= 1u << 27;
    status |= uint32_t(display.dmaDirection) << 29 | uint32_t(oddField) << 31;
    return status;
}

void Gpu::setDrawMode(uint32_t bits, bool fromPolygon)
{
    const bool disable = display.textureDisableAllowed && (bits & 0x800);
    if (fromPolygon)
        draw.drawMode = (draw.drawMode & 0x3600) | (bits & 0x1FF);
    else
        draw.drawMode = bits & 0x37FF;
    draw.drawMode |= uint32_t(disable) << 11;
    draw.pageX = uint16_t((bits & 0xF) * 64);
    draw.pageY = (bits & 0x10) ? 256 : 0;
    draw.blend = uint8_t(((bits >> 5) & 3) + 1);
    static constexpr uint8_t depths[4] = {1, 2, 3, 3};
    draw.depth = depths[(bits >> 7) & 3];
    draw.textureDisable = disable;
    if (fromPolygon)
        return;
    draw.dither = bits & 0x200;
    draw.drawToDisplay = bits & 0x400;
    draw.flipX = bits & 0x1000;
    draw.flipY = bits & 0x2000;
    if (bits & 0x3000)
        ++counts.flipSettings;
}

void Gpu::reset()
{
    abandonPacket();
    frameDraws.clear();
    transfer = Transfer::none;
    drawSequence = 0;
    const GpuDrawState kept = draw;
    draw = GpuDrawState{};
    draw.windowMaskX = kept.windowMaskX;
    draw.windowMaskY = kept.windowMaskY;
    draw.windowOffsetX = kept.windowOffsetX;
    draw.windowOffsetY = kept.windowOffsetY;
    draw.flipX = kept.flipX;
    draw.flipY = kept.flipY;
    display = GpuDisplayState{};
    clutEntries = 0;
    clutX = 0xFFFF;
    clutY = 0xFFFF;
    readLatch = 0;
}

void Gpu::attachCapture(GpuCaptureHooks* hooks)
{
    captureHooks = hooks;
    uploadMap = hooks ? hooks->uploadMap() : nullptr;
    packetTags.clear();
    packetAddresses.clear();
    if (hooks) {
        packetTags.resize(packet.size(), 0);
        packetAddresses.resize(packet.size(), 0);
    }
}

void Gpu::setPacketRecording(bool on)
{
    if (on == packetRecording())
        return;
    provenanceMap = on ? std::make_unique<int32_t[]>(Vram::pixelCount) : nullptr;
    recordedPacketWords.clear();
    recordedPackets.clear();
    provenanceId = 0;
    packetRecordIndex = 0;
}

int32_t Gpu::provenance(uint32_t x, uint32_t y) const
{
    return provenanceMap ? provenanceMap[Vram::index(x, y)] : 0;
}

bool Gpu::startTrace(const std::filesystem::path& path, std::string& reason, std::string_view serial,
                     std::string_view release)
{
    stopTrace();
    if (transfer != Transfer::none || expectedLength != 0 || polyline) {
        reason = "GPU is mid-command; start the trace at a frame boundary";
        return false;
    }
    auto writer = std::make_unique<GpuTrace>();
    if (!writer->begin(path, serial, display.pal, reason, release))
        return false;

    // The initial state: all of video memory as one upload, the display and the drawing
    // environment.
    std::vector<uint32_t> state(3 + Vram::pixelCount / 2);
    state[0] = 0xA0000000;
    for (uint32_t i = 0; i < Vram::pixelCount / 2; ++i)
        state[3 + i] = uint32_t(vram[2 * i]) | uint32_t(vram[2 * i + 1]) << 16;
    writer->writeBlock(state.data(), state.size());
    writer->writeGp1(0x03000000 | uint32_t(!display.enabled));
    writer->writeGp1(0x05000000 | ((uint32_t(display.startY) << 10) & 0x7FFFF) | (display.startX & 0x3FF));
    writer->writeGp1(0x06000000 | (display.horizontalRange & 0xFFFFFF));
    writer->writeGp1(0x07000000 | (display.verticalRange & 0xFFFFF));
    writer->writeGp1(0x09000000 | uint32_t(display.textureDisableAllowed));
    writer->writeGp1(0x08000000 + display.mode);
    writer->bufferGp0(0xE1000000 | (draw.drawMode & 0x3FFF));
    writer->bufferGp0(0xE2000000 | (draw.textureWindow & 0xFFFFF));
    writer->bufferGp0(0xE3000000 | ((uint32_t(draw.areaY1) << 10) & 0x7FFFF) | (uint32_t(draw.areaX1) & 0x3FF));
    writer->bufferGp0(0xE4000000 | ((uint32_t(draw.areaY2) << 10) & 0x7FFFF) | (uint32_t(draw.areaX2) & 0x3FF));
    writer->bufferGp0(0xE5000000 | ((uint32_t(draw.offsetY) << 11) & 0x3FFFFF) | (uint32_t(draw.offsetX) & 0x7FF));
    writer->bufferGp0(0xE6000000 | uint32_t(draw.maskCheck) << 1 | uint32_t(draw.maskSet));
    writer->markStateEnd();
    traceWriter = std::move(writer);
    return true;
}

void Gpu::stopTrace()
{
    if (!traceWriter)
        return;
    traceWriter->close();
    traceWriter.reset();
}

} // namespace qv
