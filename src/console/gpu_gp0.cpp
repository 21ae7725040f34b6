#include <emmintrin.h>

#include <algorithm>
#include <utility>

#include "console/gpu.h"
#include "console/gpu_capture_hooks.h"
#include "console/gpu_trace.h"
#include "console/gpu_words.h"

namespace qv {

namespace {

// count pixels of one colour from to rightwards, eight at a time (the compiler leaves a
// plain fill of 16-bit values one store a pixel).
void fillPixels(uint16_t* to, uint32_t count, uint16_t colour)
{
    const __m128i lanes = _mm_set1_epi16(int16_t(colour));
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), lanes);
    std::fill_n(to + i, count - i, colour);
}

// Words in the packet an opcode opens.
uint32_t packetLength(uint32_t word)
{
    const uint32_t op = word >> 24;
    const uint32_t textured = (op >> 2) & 1;
    const uint32_t shaded = (op >> 4) & 1;
    if (op >= 0x20 && op <= 0x3F) {
        const uint32_t vertices = (op & 0x08) ? 4 : 3;
        return (1 + textured + shaded) * vertices + 1 - shaded;
    }
    if (op >= 0x40 && op <= 0x5F)
        return 3 + shaded;
    if (op >= 0x60 && op <= 0x7F)
        return 2 + textured + ((op & 0x18) == 0 ? 1 : 0);
    switch (op) {
    case 0x02: return 3;
    case 0x80: return 4;
    case 0xA0:
    case 0xC0: return 3;
    default: return 1;
    }
}

bool isPolylineEnd(uint32_t word)
{
    return (word & 0xF000F000) == 0x50005000;
}

} // namespace

void Gpu::writeGp0(uint32_t word, uint32_t tag, uint32_t sourceAddress)
{
    ++counts.gp0Words;
    if (traceWriter)
        traceWriter->bufferGp0(word);
    if (transfer == Transfer::toVram) {
        uploadWord(word, sourceAddress);
        return;
    }

    if (polyline && packet.size() >= polylineWordCap) {
        // An unterminated polyline: past its cap words are dropped and counted, but
        // still looked at for the terminator so the stream picks up again after it.
        const std::size_t logical = packet.size() + polylineDropped + 1;
        const bool shaded = (packet[0] >> 28) & 1;
        if (!(shaded && logical % 2 == 0) && isPolylineEnd(word)) {
            polyline = false;
            polylineDropped = 0;
            executeCommand();
            return;
        }
        ++polylineDropped;
        ++counts.polylineWordsDropped;
        return;
    }

    packet.push_back(word);
    if (captureHooks) {
        packetTags.push_back(tag);
        packetAddresses.push_back(sourceAddress);
    }
    if (expectedLength == 0) {
        packetAddress = sourceAddress;
        expectedLength = packetLength(word);
        const uint32_t op = word >> 24;
        polyline = op >= 0x40 && op <= 0x5F && (op & 0x08);
    }

    const std::size_t n = packet.size();
    if (polyline) {
        if (n <= expectedLength)
            return;
        const bool shaded = (packet[0] >> 28) & 1;
        if ((shaded && n % 2 == 0) || !isPolylineEnd(word))
            return;
        packet.pop_back();
        if (captureHooks) {
            packetTags.pop_back();
            packetAddresses.pop_back();
        }
        polyline = false;
        executeCommand();
        return;
    }
    if (n >= expectedLength)
        executeCommand();
}

void Gpu::abandonPacket()
{
    packet.clear();
    packetTags.clear();
    packetAddresses.clear();
    expectedLength = 0;
    polyline = false;
    polylineDropped = 0;
}

void Gpu::executeCommand()
{
    const uint32_t word = packet[0];
    const uint32_t op = word >> 24;
    ++counts.packets;
    ++counts.opcodes[op];
    if (provenanceMap)
        recordPacket();

    if (op >= 0x20 && op <= 0x3F) {
        drawPolygon(op);
    } else if (op >= 0x40 && op <= 0x5F) {
        drawLines(op);
    } else if (op >= 0x60 && op <= 0x7F) {
        drawRectangle(op);
    } else if (word > 0xE6FFFFFF) {
        ++counts.unrecognised;
        counts.lastUnrecognised = word;
    } else {
        switch (op) {
        case 0x00:
        case 0x1F: break;
        case 0x01: clutEntries = 0; break;
        case 0x02: fillRect(); break;
        case 0x80: copyVram(); break;
        case 0xA0: startUpload(); break;
        case 0xC0: startDownload(); break;
        case 0xE1: setDrawMode(word, false); break;
        case 0xE2:
            draw.textureWindow = word & 0xFFFFF;
            draw.windowMaskX = word & 0x1F;
            draw.windowMaskY = (word >> 5) & 0x1F;
            draw.windowOffsetX = (word >> 10) & 0x1F;
            draw.windowOffsetY = (word >> 15) & 0x1F;
            break;
        case 0xE3: setDrawingArea(word, false); break;
        case 0xE4: setDrawingArea(word, true); break;
        case 0xE5:
            draw.offsetX = signExtend11(word & 0x7FF);
            draw.offsetY = signExtend11((word >> 11) & 0x7FF);
            break;
        case 0xE6:
            draw.maskSet = word & 1;
            draw.maskCheck = word & 2;
            break;
        default:
            ++counts.unrecognised;
            counts.lastUnrecognised = word;
            break;
        }
    }
    packet.clear();
    packetTags.clear();
    packetAddresses.clear();
    expectedLength = 0;
}

void Gpu::setDrawingArea(uint32_t word, bool farCorner)
{
    (farCorner ? draw.areaX2 : draw.areaX1) = int32_t(word & 0x3FF);
    (farCorner ? draw.areaY2 : draw.areaY1) = int32_t((word >> 10) & 0x1FF);
}

void Gpu::recordPacket()
{
    PacketRecord record;
    record.firstWord = uint32_t(recordedPacketWords.size());
    record.wordCount = uint32_t(packet.size());
    record.areaX1 = draw.areaX1;
    record.areaY1 = draw.areaY1;
    record.areaX2 = draw.areaX2;
    record.areaY2 = draw.areaY2;
    record.offsetX = draw.offsetX;
    record.offsetY = draw.offsetY;
    record.textureWindow = draw.textureWindow;
    record.maskSet = draw.maskSet;
    record.maskCheck = draw.maskCheck;
    record.dither = draw.dither;
    recordedPacketWords.insert(recordedPacketWords.end(), packet.begin(), packet.end());
    packetRecordIndex = uint32_t(recordedPackets.size());
    recordedPackets.push_back(record);
}

void Gpu::logTransfer(uint8_t kind, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    if (transferLog.size() >= transferLogCap)
        return;
    transferLog.push_back({0, kind, uint16_t(x), uint16_t(y), uint16_t(width), uint16_t(height)});
}

namespace {

struct Rect {
    uint32_t x, y, width, height;
};

// The rectangle of an A0, C0 or 80 command: position word, then size word.
Rect transferRect(uint32_t position, uint32_t size)
{
    const uint32_t width = size & 0x3FF;
    const uint32_t height = (size >> 16) & 0x1FF;
    return {position & 0x3FF, (position >> 16) & 0x1FF, width ? width : 1024, height ? height : 512};
}

} // namespace

void Gpu::openTransfer(Transfer direction)
{
    const Rect r = transferRect(packet[1], packet[2]);
    transferX = r.x;
    transferY = r.y;
    transferWidth = r.width;
    transferHeight = r.height;
    cursorColumn = 0;
    cursorRow = 0;
    transfer = direction;
}

void Gpu::advanceCursor()
{
    if (++cursorColumn < transferWidth)
        return;
    cursorColumn = 0;
    if (++cursorRow == transferHeight)
        transfer = Transfer::none;
}

void Gpu::startUpload()
{
    openTransfer(Transfer::toVram);
    logTransfer(GpuTransfer::upload, transferX, transferY, transferWidth, transferHeight);
    if (captureHooks)
        captureHooks->beginUpload(transferX, transferY, transferWidth, transferHeight);
}

void Gpu::uploadWord(uint32_t word, uint32_t sourceAddress)
{
    const uint32_t uploadId = captureHooks ? captureHooks->openUploadId() : 0;
    if (captureHooks)
        captureHooks->uploadWord(word, sourceAddress);
    const uint16_t forced = draw.maskSet ? 0x8000 : 0;
    for (int half = 0; half < 2 && transfer == Transfer::toVram; ++half) {
        const uint32_t index = Vram::index(transferX + cursorColumn, transferY + cursorRow);
        if (draw.maskCheck && (vram[index] & 0x8000)) {
            ++counts.maskRefused;
        } else {
            vram[index] = uint16_t(word >> (16 * half)) | forced;
            if (uploadMap && uploadId != 0)
                uploadMap[index] = uploadId;
            if (provenanceMap)
                provenanceMap[index] = -3;
        }
        advanceCursor();
    }
    ++counts.uploadWords;
    if (transfer == Transfer::none && captureHooks) {
        captureHooks->endUpload();
        recordVramWrite(transferX, transferY, transferWidth, transferHeight, VramWrite::upload, 0, 0);
    }
}

void Gpu::startDownload()
{
    openTransfer(Transfer::fromVram);
    if (traceWriter)
        traceWriter->noteVramRead((transferWidth * transferHeight + 1) / 2);
}

uint32_t Gpu::readData()
{
    if (transfer != Transfer::fromVram)
        return readLatch;
    uint32_t result = 0;
    for (int half = 0; half < 2 && transfer == Transfer::fromVram; ++half) {
        result |= uint32_t(vram.at(transferX + cursorColumn, transferY + cursorRow)) << (16 * half);
        advanceCursor();
    }
    ++counts.readWords;
    readLatch = result;
    return result;
}

void Gpu::copyVram()
{
    const Rect src = transferRect(packet[1], packet[3]);
    const Rect dst = transferRect(packet[2], packet[3]);
    const uint32_t width = src.width;
    const uint32_t height = src.height;
    logTransfer(GpuTransfer::copy, dst.x, dst.y, width, height);
    const bool leftward = src.x < dst.x || ((src.x + width - 1) & 1023) < ((dst.x + width - 1) & 1023);
    const uint16_t forced = draw.maskSet ? 0x8000 : 0;
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t step = 0; step < width; ++step) {
            const uint32_t column = leftward ? width - 1 - step : step;
            const uint32_t from = Vram::index(src.x + column, src.y + row);
            const uint32_t to = Vram::index(dst.x + column, dst.y + row);
            if (draw.maskCheck && (vram[to] & 0x8000)) {
                ++counts.maskRefused;
                continue;
            }
            vram[to] = vram[from] | forced;
            if (uploadMap)
                uploadMap[to] = uploadMap[from];
            if (provenanceMap)
                provenanceMap[to] = -2;
        }
    }
    if (!captureHooks)
        return;
    recordVramWrite(dst.x, dst.y, width, height, VramWrite::copy, src.x, src.y);
    if (height == 1)
        rowCopies.push_back({uint16_t(dst.x), uint16_t(dst.y), uint16_t(width), uint16_t(src.x), uint16_t(src.y),
                             uint8_t(draw.maskSet)});
}

void Gpu::fillRect()
{
    const uint32_t x = packet[1] & 0x3F0;
    const uint32_t y = (packet[1] >> 16) & 0x1FF;
    const uint32_t width = ((packet[2] & 0x3FF) + 15) & ~15u;
    const uint32_t height = (packet[2] >> 16) & 0x1FF;
    logTransfer(GpuTransfer::fill, x, y, width, height);
    const uint32_t r = packet[0] & 0xFF;
    const uint32_t g = (packet[0] >> 8) & 0xFF;
    const uint32_t b = (packet[0] >> 16) & 0xFF;
    const uint16_t colour = uint16_t((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
    provenanceId = drawSequence + 1;
    workOutLineSkip();
    for (uint32_t row = 0; row < height; ++row) {
        if (skipLines && int32_t((y + row) & 1) == skipParity)
            continue;
        // The row in at most two runs: up to the right edge, then on from column 0.
        const uint32_t first = std::min(width, Vram::width - x);
        for (const auto& [start, count] : {std::pair{x, first}, std::pair{0u, width - first}}) {
            const uint32_t index = Vram::index(start, y + row);
            fillPixels(vram.data() + index, count, colour);
            if (uploadMap)
                std::fill_n(uploadMap + index, count, 0u);
            if (provenanceMap)
                std::fill_n(provenanceMap.get() + index, count, provenanceId);
        }
    }
    DrawCmd cmd;
    cmd.kind = DrawCmd::fill;
    cmd.vertexCount = 1;
    cmd.vertices[0].x = int32_t(x);
    cmd.vertices[0].y = int32_t(y);
    cmd.vertices[0].r = uint8_t(r);
    cmd.vertices[0].g = uint8_t(g);
    cmd.vertices[0].b = uint8_t(b);
    cmd.width = uint16_t(width);
    cmd.height = uint16_t(height);
    submit(cmd);
}

void Gpu::workOutLineSkip()
{
    skipLines = !progressive && display.interlace && display.height == 480 && !draw.drawToDisplay;
    skipParity = int32_t((uint32_t(oddField) + display.startY) & 1);
}

} // namespace qv
