#pragma once
// A scripted console frame for the scene reports: hand-lifted code that sets up GTE
// transforms, projects polygons, stores their screen words (tagged, untagged, wrongly and
// stalely tagged) into GPU packets and sends them by DMA, uploads a texture and its
// palette from RAM, and places one decoded movie frame; the machine's vertical blank ends
// each frame.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/cpu_context.h"
#include "console/lifted_capture.h"
#include "console/lifted_ops.h"
#include "console/system.h"
#include "console/writer_mark.h"
#include "render/capture/scene_capture.h"

namespace qv::test {

class SceneScript {
public:
    static constexpr uint32_t code = 0x80012000;
    static constexpr uint32_t packets = 0x80030000;
    static constexpr uint32_t pixels = 0x80040000;
    static constexpr uint32_t movie = 0x80050000;
    static constexpr uint32_t rtps = 0x00080001, rtpt = 0x00080030, dpcs = 0x00080010;

    SceneScript(System& machine, SceneCapture& capture) : machine(machine), capture(capture)
    {
        rec::initCpuContext(ctx);
        ctx.bus = &machine.bus;
        ctx.gte = &machine.cpu.gte;
        // Display at 0,0, 320x240, 15-bit; drawing area the same.
        machine.gpu.writeGp1(0x05000000);
        machine.gpu.writeGp1(0x08000001);
        machine.gpu.writeGp0(0xE3000000, 0, 0);
        machine.gpu.writeGp0(0xE4000000 | 239 << 10 | 319, 0, 0);
        machine.gpu.writeGp0(0xE5000000, 0, 0);
    }

    // The camera: no rotation, the scene at depth 1000 moved sideways by shift.
    void camera(int32_t shift, uint32_t pc)
    {
        using namespace rec;
        const uint32_t values[] = {0x1000, 0, 0x1000, 0, 0x1000, uint32_t(shift), 0, 1000};
        for (uint32_t n = 0; n < 8; ++n)
            gteWriteControl(ctx, pc + 4 * n, n, values[n]);
        gteWriteControl(ctx, pc + 0x20, 24, 160u << 16);
        gteWriteControl(ctx, pc + 0x24, 25, 120u << 16);
        gteWriteControl(ctx, pc + 0x28, 26, 1000);
    }

    // Loads up to three object points into the GTE and runs pc's command on them.
    void project(const std::vector<std::array<int16_t, 3>>& points, uint32_t pc)
    {
        Gte& gte = machine.cpu.gte;
        for (uint32_t i = 0; i < points.size(); ++i) {
            gte.writeData(2 * i, pair(points[i][0], points[i][1]));
            gte.writeData(2 * i + 1, uint16_t(points[i][2]));
        }
        rec::gteCommand(ctx, pc, points.size() == 1 ? rtps : rtpt);
    }

    // Stores a word of the packet from a register with the given tag.
    void store(uint32_t pc, uint32_t address, uint32_t value, uint32_t tag = 0)
    {
        ctx.r[9] = value;
        ctx.loadTags[9] = tag;
        rec::storeWordTagged(ctx, pc, address, 9);
    }

    // The GTE's SXY2 (a tagged screen word) stored as the packet's word.
    void storeScreen(uint32_t pc, uint32_t address) { rec::gteStoreWord(ctx, pc, 14, address); }

    void send(uint32_t address, uint32_t words)
    {
        machine.bus.write32(0x1F8010A0, address);
        machine.bus.write32(0x1F8010A4, 1u << 16 | words);
        machine.bus.write32(0x1F8010A8, 0x01000201);
    }

    // Words stored to RAM by the CPU and uploaded from there to a VRAM rectangle.
    void upload(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const std::vector<uint32_t>& words,
                uint32_t from, uint32_t pc)
    {
        for (uint32_t i = 0; i < words.size(); ++i)
            store(pc, from + 4 * i, words[i]);
        Gpu& gpu = machine.gpu;
        gpu.writeGp0(0xA0000000, 0, 0);
        gpu.writeGp0(y << 16 | x, 0, 0);
        gpu.writeGp0(height << 16 | width, 0, 0);
        for (uint32_t i = 0; i < words.size(); ++i)
            gpu.writeGp0(words[i], 0, (from + 4 * i) & 0x1FFFFF);
    }

    // One decoded 15-bit movie frame of a macroblock, placed at x, y (16 by 16 words).
    void movieFrame(uint32_t x, uint32_t y, uint64_t decode)
    {
        std::vector<uint32_t> words(128);
        for (uint32_t i = 0; i < words.size(); ++i) {
            words[i] = 0x7C1F03E0u ^ i * 0x00210021u;
            machine.bus.write32(movie + 4 * i, words[i]);
            capture.recordStorePc(movie + 4 * i, writerWord(WriterMark::mdec15));
        }
        capture.recordMdecOutput(movie, 128, decode, 0x5EED000000000000ull | decode, 1, 3);
        Gpu& gpu = machine.gpu;
        gpu.writeGp0(0xA0000000, 0, 0);
        gpu.writeGp0(y << 16 | x, 0, 0);
        gpu.writeGp0(16u << 16 | 16, 0, 0);
        for (uint32_t i = 0; i < words.size(); ++i)
            gpu.writeGp0(words[i], 0, (movie + 4 * i) & 0x1FFFFF);
    }

    // The frame's drawing: a textured triangle and a fogged quad linked by their tags, a
    // triangle linked by coordinates alone, one with a wrong and a stale tag, and one
    // that no record produced.
    void drawFrame(int32_t shift, uint32_t paletteX = 0)
    {
        using namespace rec;
        camera(shift, code);
        // Textured triangle, 4-bit, texture at 640,0, palette on row 480.
        project({{-50, -50, 0}, {50, -50, 0}, {-50, 50, 0}}, code + 0x100);
        uint32_t p = packets;
        store(code + 0x110, p, 0x24808080);
        rec::gteStoreWord(ctx, code + 0x114, 12, p + 4);
        store(code + 0x118, p + 8, (0x7800u | paletteX / 16) << 16);
        rec::gteStoreWord(ctx, code + 0x11C, 13, p + 12);
        store(code + 0x120, p + 16, 0x000Au << 16 | 0x000F);
        rec::gteStoreWord(ctx, code + 0x124, 14, p + 20);
        store(code + 0x128, p + 24, 0x0F00);
        send(p, 7);

        // Second transform: a quad moved back, its colour from a depth cue.
        gteWriteControl(ctx, code + 0x200, 7, 1500);
        gteWriteControl(ctx, code + 0x204, 21, 0x100);
        gteWriteControl(ctx, code + 0x208, 22, 0x200);
        gteWriteControl(ctx, code + 0x20C, 23, 0x300);
        gteWriteControl(ctx, code + 0x210, 27, uint32_t(-100));
        gteWriteControl(ctx, code + 0x214, 28, 0x1000000);
        p = packets + 0x100;
        project({{-40, -40, 10}, {40, -40, 10}, {-40, 40, 10}}, code + 0x220);
        rec::gteStoreWord(ctx, code + 0x224, 12, p + 4);
        rec::gteStoreWord(ctx, code + 0x228, 13, p + 8);
        rec::gteStoreWord(ctx, code + 0x22C, 14, p + 12);
        project({{40, 40, 10}}, code + 0x230);
        rec::gteStoreWord(ctx, code + 0x234, 14, p + 16);
        machine.cpu.gte.writeData(6, 0x28406080);
        gteCommand(ctx, code + 0x238, dpcs);
        rec::gteStoreWord(ctx, code + 0x23C, 22, p);
        send(p, 5);

        // The triangle's screen words again, stored plainly: linked by coordinates.
        p = packets + 0x200;
        store(code + 0x300, p, 0x20FF0000);
        for (uint32_t i = 0; i < 3; ++i)
            store(code + 0x304, p + 4 + 4 * i, machine.bus.read32(packets + 4 + 8 * i));
        send(p, 4);

        // A wrong tag (the record of another word) and a stale one.
        p = packets + 0x300;
        const uint32_t someTag = capture.frames[0].firstVertexTag;
        store(code + 0x400, p, 0x2000FF00);
        store(code + 0x404, p + 4, 0x00100010, someTag);
        store(code + 0x408, p + 8, 0x00100020, 0x3FFFFFF0);
        store(code + 0x40C, p + 12, 0x00200010);
        send(p, 4);
        machine.vblank();
    }

    static uint32_t pair(int16_t low, int16_t high) { return uint16_t(low) | uint32_t(uint16_t(high)) << 16; }

    System& machine;
    SceneCapture& capture;
    rec::CpuContext ctx{};
};

} // namespace qv::test
