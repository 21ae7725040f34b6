#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/draw_cmd.h"
#include "console/vram.h"

namespace qv {

class GpuCaptureHooks;
class GpuTrace;

// The drawing state set by GP0 0xE1 to 0xE6 and by textured polygons' texture pages.
struct GpuDrawState {
    // Bits 0-10 of the last E1 word, bit 11 texture disable, bits 12 and 13 the flips.
    uint32_t drawMode = 0;
    uint16_t pageX = 0;
    uint16_t pageY = 0;
    // 1 4-bit palette, 2 8-bit palette, 3 15-bit direct.
    uint8_t depth = 0;
    // 1 B/2 + F/2, 2 B + F, 3 B - F, 4 B + F/4.
    uint8_t blend = 0;
    bool dither = false;
    bool drawToDisplay = false;
    bool textureDisable = false;
    bool flipX = false;
    bool flipY = false;
    // The E2 word's 20 bits, and its fields in units of 8 texels.
    uint32_t textureWindow = 0;
    uint8_t windowMaskX = 0;
    uint8_t windowMaskY = 0;
    uint8_t windowOffsetX = 0;
    uint8_t windowOffsetY = 0;
    // Inclusive.
    int32_t areaX1 = 0;
    int32_t areaY1 = 0;
    int32_t areaX2 = 1023;
    int32_t areaY2 = 511;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    bool maskSet = false;
    bool maskCheck = false;
};

// The display state set by GP1.
struct GpuDisplayState {
    uint16_t startX = 0;
    uint16_t startY = 0;
    uint16_t width = 320;
    uint16_t height = 240;
    bool colour24 = false;
    bool interlace = false;
    bool pal = false;
    bool enabled = false;
    uint32_t horizontalRange = 0xC60260;
    uint32_t verticalRange = 0x3FC10;
    uint8_t mode = 0;
    bool textureDisableAllowed = false;
    uint8_t dmaDirection = 0;
};

struct GpuCounts {
    uint64_t gp0Words = 0;
    uint64_t packets = 0;
    // Draw commands other than video-memory writes.
    uint64_t drawCommands = 0;
    uint64_t uploadWords = 0;
    uint64_t readWords = 0;
    uint64_t unrecognised = 0;
    uint32_t lastUnrecognised = 0;
    // E1 words with a flip bit set.
    uint64_t flipSettings = 0;
    uint64_t pixelsPlotted = 0;
    uint64_t blackPixels = 0;
    uint64_t maskRefused = 0;
    uint64_t skippedDraws = 0;
    // Words of an unterminated polyline dropped once its packet reached its cap.
    uint64_t polylineWordsDropped = 0;
    uint64_t opcodes[256] = {};
    // Pixels plotted in each 64 x 32 tile of video memory, row by row.
    uint64_t tiles[256] = {};
    // The extent of drawn primitives.
    int32_t leastX = 0x40000000;
    int32_t greatestX = -0x40000000;
    int32_t leastY = 0x40000000;
    int32_t greatestY = -0x40000000;
};

// One entry of the transfer log; the stamp is always 0.
struct GpuTransfer {
    enum Kind : uint8_t { upload, fill, copy };
    uint32_t stamp = 0;
    uint8_t kind = upload;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// A CPU upload or VRAM copy of the frame with the rectangle's pixels after it.
struct VramWrite {
    enum Kind : uint8_t { upload, copy };
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t kind = upload;
    uint16_t sourceX = 0;
    uint16_t sourceY = 0;
    std::vector<uint16_t> pixels;
};

// A VRAM copy of one row made while a capture is attached (palettes move this way).
struct RowCopy {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t sourceX = 0;
    uint16_t sourceY = 0;
    uint8_t maskSet = 0;
};

// An executed packet as packet recording keeps it, with the state before it ran.
struct PacketRecord {
    uint32_t firstWord = 0;
    uint32_t wordCount = 0;
    int32_t areaX1 = 0;
    int32_t areaY1 = 0;
    int32_t areaX2 = 0;
    int32_t areaY2 = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    uint32_t textureWindow = 0;
    uint8_t maskSet = 0;
    uint8_t maskCheck = 0;
    uint8_t dither = 0;
};

// The graphics unit: GP0 drawing and transfer words, GP1 display control, the status
// word, the GPUREAD port and video memory; it lists every draw command of the frame and
// publishes the list at the vertical blank.
class Gpu {
public:
    // The packet of an unterminated polyline stops growing at this many words.
    static constexpr uint32_t polylineWordCap = 4096;
    static constexpr uint32_t transferLogCap = 200000;
    static constexpr uint64_t cyclesPerFrame = 564480;

    Gpu();
    ~Gpu();
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;

    // One GP0 word; the DMA passes each word's capture tag and the RAM address it was
    // read from, the port passes 0 for both.
    void writeGp0(uint32_t word, uint32_t tag, uint32_t sourceAddress);
    void writeGp1(uint32_t word);
    // GPUREAD.
    uint32_t readData();
    uint32_t readStatus() const;
    // GP1 0x00.
    void reset();
    // A GP0 0xE1 word, or (fromPolygon) a textured polygon's texture page attribute,
    // which leaves dither, draw to display and the flips alone.
    void setDrawMode(uint32_t bits, bool fromPolygon);
    // The texel a textured command samples at (u, v), through the texture window, its
    // texture page and, for palettes, the CLUT cache.
    uint16_t fetchTexel(const DrawCmd& cmd, uint32_t u, uint32_t v) const;
    // Palette entry i as a palette-textured command is drawn with it: the CLUT cache's when
    // the cache already holds the command's palette (uploads over it don't refresh it),
    // else video memory's.
    uint16_t paletteEntry(const DrawCmd& cmd, uint32_t i) const;

    // Lists the record (completing it in place), hands a textured one to the capture,
    // and draws it.
    void submit(DrawCmd& cmd);
    // A CPU upload or copy made while a capture is attached: its entry in the frame's
    // video-memory writes and a record of kind vramWrite.
    void recordVramWrite(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t kind, uint32_t sourceX,
                         uint32_t sourceY);
    // The console's vertical blank: trace frame mark, the frame's lists published, the
    // capture's end of frame, then the lists emptied for the next frame.
    void vblank();
    // Empties the frame's draw commands, video-memory writes and packet records and
    // restarts their numbering: a new frame of draw commands.
    void resetFrameCapture();
    // The display area of video memory as 0x00RRGGBB, top row first, rows from the area's
    // first line on and wrapping at line 512; 320 x 240 while the display size is 0.
    void displayToXrgb(std::vector<uint32_t>& pixels, uint32_t& width, int32_t& height) const;
    // The interlace field flips at every vertical blank.
    void invertField() { oddField = !oddField; }

    // Starts a trace into path (an empty serial is written as "UNKNOWN"; an empty release
    // is left out); false with a reason when the GPU is mid-command or the file fails.
    [[nodiscard]] bool startTrace(const std::filesystem::path& path, std::string& reason, std::string_view serial,
                                  std::string_view release);
    void stopTrace();
    // The running trace, or null.
    const GpuTrace* trace() const { return traceWriter.get(); }

    // Null detaches.
    void attachCapture(GpuCaptureHooks* hooks);
    GpuCaptureHooks* capture() const { return captureHooks; }
    // Packet recording: executed packets' words and records, and which draw last wrote
    // each pixel.
    void setPacketRecording(bool on);
    bool packetRecording() const { return provenanceMap != nullptr; }
    const std::vector<uint32_t>& recordedWords() const { return recordedPacketWords; }
    const std::vector<PacketRecord>& packetRecords() const { return recordedPackets; }
    // What last wrote the pixel: a draw's sequence + 1, -2 a copy, -3 an upload, 0 nothing.
    int32_t provenance(uint32_t x, uint32_t y) const;

    Vram vram;
    GpuDrawState draw;
    GpuDisplayState display;
    GpuCounts counts;
    bool oddField = false;
    // Never skip lines of an interlaced display.
    bool progressive = false;
    // When false, draw commands are listed but not drawn.
    bool rasterise = true;
    std::vector<GpuTransfer> transferLog;
    std::vector<DrawCmd> frameDraws;
    std::vector<VramWrite> frameWrites;
    std::vector<RowCopy> rowCopies;
    // What the last vertical blank published.
    std::vector<DrawCmd> publishedDraws;
    std::vector<VramWrite> publishedWrites;
    GpuDisplayState publishedDisplay;

private:
    enum class Transfer : uint8_t { none, toVram, fromVram };
    struct TriangleSetup;
    struct PixelWriter;
    // Where each texture coordinate lands in video memory for one texture page, depth and
    // window: column[u] and row[v] (row already times 1024); rebuilt when those change.
    struct TexelLayout {
        uint32_t key = ~0u;
        uint16_t column[256] = {};
        uint32_t row[256] = {};
    };
    const TexelLayout& texelLayout(const DrawCmd& cmd);

    void executeCommand();
    void abandonPacket();
    void logTransfer(uint8_t kind, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void openTransfer(Transfer direction);
    void advanceCursor();
    void startUpload();
    void uploadWord(uint32_t word, uint32_t sourceAddress);
    void startDownload();
    void fillRect();
    void copyVram();
    void setDrawingArea(uint32_t word, bool farCorner);
    void gpuInfo(uint32_t word);
    void workOutLineSkip();
    void recordPacket();

    void drawPolygon(uint32_t opcode);
    void drawLines(uint32_t opcode);
    void drawRectangle(uint32_t opcode);
    bool clutHolds(const DrawCmd& cmd) const;
    void loadClut(const DrawCmd& cmd);
    void rasterTriangle(const DrawCmd& cmd, int i0, int i1, int i2);
    void rasterLine(const DrawCmd& cmd);
    void rasterRectangle(const DrawCmd& cmd);
    // Maps: the upload or provenance map exists.
    template <bool Maps>
    void fillTriangleOf(const DrawCmd& cmd, const TriangleSetup& setup);
    template <int Depth, bool Shaded, bool Maps>
    void fillTriangle(const DrawCmd& cmd, const TriangleSetup& setup);
    void takeInExtent(int32_t x, int32_t y);

    std::vector<uint32_t> packet;
    std::vector<uint32_t> packetTags;
    std::vector<uint32_t> packetAddresses;
    uint32_t expectedLength = 0;
    bool polyline = false;
    // Words an unterminated polyline has gathered past its cap.
    uint32_t polylineDropped = 0;
    uint32_t packetAddress = 0;

    Transfer transfer = Transfer::none;
    uint32_t transferX = 0;
    uint32_t transferY = 0;
    uint32_t transferWidth = 0;
    uint32_t transferHeight = 0;
    uint32_t cursorColumn = 0;
    uint32_t cursorRow = 0;
    uint32_t readLatch = 0;

    uint16_t clut[256] = {};
    TexelLayout layout;
    uint16_t clutX = 0xFFFF;
    uint16_t clutY = 0xFFFF;
    uint32_t clutEntries = 0;

    bool skipLines = false;
    int32_t skipParity = 0;

    int32_t drawSequence = 0;
    int32_t provenanceId = 0;
    uint32_t packetRecordIndex = 0;
    std::vector<uint32_t> recordedPacketWords;
    std::vector<PacketRecord> recordedPackets;
    std::unique_ptr<int32_t[]> provenanceMap;

    GpuCaptureHooks* captureHooks = nullptr;
    uint32_t* uploadMap = nullptr;
    std::unique_ptr<GpuTrace> traceWriter;
};

} // namespace qv
