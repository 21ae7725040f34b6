#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace qv {

// One memory-card port's card image and the file behind it. Empty (no card) until the
// host gives it one. Every frame written goes to the file at once, in place, and is
// flushed, so the file always holds what the title last wrote.
class MemoryCard {
public:
    static constexpr uint32_t frameSize = 128;
    static constexpr uint32_t frameCount = 1024;
    static constexpr uint32_t imageSize = frameSize * frameCount;
    static constexpr uint8_t newCardMark = 8;

    // Puts in the image of a file, creating a formatted one when no file is there. A file
    // that exists but cannot be read, is not a raw card image or lacks the card's header
    // is left untouched.
    [[nodiscard]] bool openImage(const std::string& path, std::string& error, bool& created);
    // A freshly formatted card held in memory only.
    void insertBlank();
    // A copy of a 131,072-byte image, in memory only; false for another size.
    bool load(const std::vector<uint8_t>& image);
    bool readFrame(uint32_t frame, uint8_t* out);
    // True whenever the frame reached the card in memory, even when not the file.
    bool writeFrame(uint32_t frame, const uint8_t* bytes);
    void eject();

    bool inserted() const { return isInserted; }
    const std::vector<uint8_t>& image() const { return bytes; }
    const std::string& path() const { return filePath; }

    uint8_t marks = 0;
    std::string lastWriteFailure;
    uint64_t framesRead = 0;
    uint64_t framesWritten = 0;
    uint64_t writesLost = 0;

private:
    void closeFile();
    void putIn(std::vector<uint8_t> image, const std::string& path);

    std::vector<uint8_t> bytes;
    bool isInserted = false;
    std::string filePath;
    std::fstream file;
    bool lossReported = false;
};

// A fresh card: the header, free directory, empty broken-frame list and the test frame.
std::vector<uint8_t> formattedCardImage();

} // namespace qv
