#include "console/memory_card.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_links.h"
#include "platform/log.h"
#include "platform/os.h"

namespace qv {

namespace {

std::filesystem::path osPath(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void putWord(std::vector<uint8_t>& image, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[at + i] = uint8_t(value >> (8 * i));
}

void sealFrame(std::vector<uint8_t>& image, uint32_t frame)
{
    uint8_t sum = 0;
    const size_t base = size_t(frame) * MemoryCard::frameSize;
    for (uint32_t i = 0; i < MemoryCard::frameSize - 1; ++i)
        sum ^= image[base + i];
    image[base + MemoryCard::frameSize - 1] = sum;
}

} // namespace

std::vector<uint8_t> formattedCardImage()
{
    std::vector<uint8_t> image(MemoryCard::imageSize, 0);
    image[0] = 'M';
    image[1] = 'C';
    for (uint32_t frame = 1; frame <= 15; ++frame) {
        const size_t at = size_t(frame) * MemoryCard::frameSize;
        putWord(image, at, 0xA0);
        image[at + 8] = 0xFF;
        image[at + 9] = 0xFF;
    }
    for (uint32_t frame = 16; frame <= 35; ++frame) {
        const size_t at = size_t(frame) * MemoryCard::frameSize;
        putWord(image, at, 0xFFFFFFFF);
        image[at + 8] = 0xFF;
        image[at + 9] = 0xFF;
    }
    for (uint32_t frame = 0; frame <= 35; ++frame)
        sealFrame(image, frame);
    std::memcpy(&image[63 * MemoryCard::frameSize], &image[0], MemoryCard::frameSize);
    return image;
}

void MemoryCard::closeFile()
{
    if (file.is_open())
        file.close();
    file.clear();
}

void MemoryCard::putIn(std::vector<uint8_t> image, const std::string& path)
{
    bytes = std::move(image);
    filePath = path;
    isInserted = true;
    marks = newCardMark;
    lossReported = false;
    lastWriteFailure.clear(); // it named the card taken out
}

bool MemoryCard::openImage(const std::string& path, std::string& error, bool& created)
{
    created = false;
    closeFile();
    const std::filesystem::path file_ = osPath(path);

    // A link whose card is gone (kept on a drive that is not there, say) is no missing
    // card: a fresh card made in its place would take the saves that belong there.
    const plat::LinkEnd end = plat::followLinks(file_);
    if (end.dangling) {
        error = "cannot read " + path + " (a link to " + end.path.string() +
                ", which is not there), so it was left alone and no card is inserted";
        return false;
    }
    // Card writes cut short by a kill leave their temporaries beside the card.
    plat::removeStaleTemporaries(end.path.has_parent_path() ? end.path.parent_path() : ".",
                                 end.path.filename().string());
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(file_, code);
    if (status.type() == std::filesystem::file_type::not_found) {
        // Only a card file that is not there at all is made afresh.
        std::vector<uint8_t> image = formattedCardImage();
        std::string reason;
        if (!plat::writeFileAtomic(file_, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
                                   reason)) {
            error = "cannot create " + path;
            return false;
        }
        plat::openStream(file, file_, std::ios::in | std::ios::out | std::ios::binary);
        created = true;
        putIn(std::move(image), path);
        return true;
    }
    if (code || status.type() != std::filesystem::file_type::regular) {
        error = "cannot read " + path + " (" + (code ? code.message() : std::string("not a regular file")) +
                "), so it was left alone and no card is inserted";
        return false;
    }

    const bool writable = plat::openStream(file, file_, std::ios::in | std::ios::out | std::ios::binary);
    if (!writable) {
        file.clear();
        plat::openStream(file, file_, std::ios::in | std::ios::binary);
    }
    if (!file.is_open()) {
        closeFile();
        error = "cannot read " + path + " (" + std::strerror(errno) + "), so it was left alone and no card is inserted";
        return false;
    }
    file.seekg(0, std::ios::end);
    const long length = long(file.tellg());
    std::vector<uint8_t> image(imageSize);
    bool whole = length == long(imageSize);
    if (whole) {
        file.seekg(0);
        file.read(reinterpret_cast<char*>(image.data()), imageSize);
        whole = file.gcount() == std::streamsize(imageSize);
    }
    if (!whole) {
        closeFile();
        char text[160];
        std::snprintf(text, sizeof text, " is %ld bytes; a raw memory card image is %u", length, imageSize);
        error = path + text + ", so it was left alone and no card is inserted";
        return false;
    }
    if (image[0] != 'M' || image[1] != 'C') {
        // A formatted card always keeps its header; without it the file is damaged or
        // not a card, and formatting it on the title's behalf would lose what it holds.
        closeFile();
        error = path + " does not begin with a memory card's header, so it was left alone and no card is inserted";
        return false;
    }
    if (!writable)
        closeFile();
    putIn(std::move(image), path);
    return true;
}

void MemoryCard::insertBlank()
{
    closeFile();
    putIn(formattedCardImage(), "");
}

bool MemoryCard::load(const std::vector<uint8_t>& image)
{
    if (image.size() != imageSize)
        return false;
    closeFile();
    putIn(image, "");
    return true;
}

bool MemoryCard::readFrame(uint32_t frame, uint8_t* out)
{
    if (!isInserted || frame >= frameCount)
        return false;
    std::memcpy(out, &bytes[size_t(frame) * frameSize], frameSize);
    ++framesRead;
    return true;
}

bool MemoryCard::writeFrame(uint32_t frame, const uint8_t* in)
{
    if (!isInserted || frame >= frameCount)
        return false;
    std::memcpy(&bytes[size_t(frame) * frameSize], in, frameSize);
    marks &= uint8_t(~newCardMark);
    ++framesWritten;
    if (filePath.empty())
        return true;

    if (!file.is_open()) {
        file.clear();
        plat::openStream(file, osPath(filePath), std::ios::in | std::ios::out | std::ios::binary);
    }
    bool reached = false;
    if (file.is_open()) {
        file.clear();
        file.seekp(std::streamoff(frame) * frameSize);
        file.write(reinterpret_cast<const char*>(in), frameSize);
        file.flush();
        reached = bool(file);
    }
    if (!reached) {
        ++writesLost;
        lastWriteFailure = "frame " + std::to_string(frame) + " did not reach " + filePath;
        if (!lossReported) {
            logLine("card", "%s; the card keeps working in memory and later lost frames are counted",
                    lastWriteFailure.c_str());
            lossReported = true;
        }
        closeFile();
    }
    return true;
}

void MemoryCard::eject()
{
    closeFile();
    bytes.clear();
    isInserted = false;
    marks = 0;
    filePath.clear();
}

} // namespace qv
