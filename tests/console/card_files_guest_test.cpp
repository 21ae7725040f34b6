#include "test_paths.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guest_console.h"
#include "temp_folder.h"

namespace qv {
namespace {

constexpr uint32_t results = 0x80100000;
constexpr uint32_t names = 0x80100200;
constexpr uint32_t done = 0x801000FC;

using test::GuestConsole;

uint32_t result(GuestConsole& console, uint32_t n)
{
    return console.sys.bus.read32(results + 4 * n);
}

std::vector<uint32_t> framesChanged(const std::string& before, const std::string& after)
{
    std::vector<uint32_t> frames;
    for (uint32_t frame = 0; frame < MemoryCard::frameCount; ++frame)
        if (before.compare(frame * 128, 128, after, frame * 128, 128) != 0)
            frames.push_back(frame);
    return frames;
}

// The guest's card program against a card file: every time the card takes a frame, the
// file on disk is compared with the card, and the frames that changed are noted.
TEST(CardFilesGuestTest, FilesMadeWrittenReadListedAndErasedReachTheFileFrameByFrame)
{
    test::TempFolder folder;
    GuestConsole console;
    std::string message;
    ASSERT_TRUE(console.sys.setMemoryCard(folder.path("card.bin"), message)) << message;
    const MemoryCard& card = console.sys.memoryCards[0];
    std::string onDisk = folder.read("card.bin");
    uint64_t written = card.framesWritten;
    std::vector<std::vector<uint32_t>> changes;
    bool fileFollowsCard = true;
    ASSERT_TRUE(console.load(std::string(QV_GUEST_DIR) + "/card_files.exe"));
    bool finished = false;
    for (uint64_t n = 0; n < 200'000'000 && !finished && !console.sys.cpu.halted; ++n) {
        finished = console.runUntilDone(done, 1);
        if (card.framesWritten == written)
            continue;
        written = card.framesWritten;
        const std::string now = folder.read("card.bin");
        fileFollowsCard = fileFollowsCard && now == std::string(card.image().begin(), card.image().end());
        if (const std::vector<uint32_t> frames = framesChanged(onDisk, now); !frames.empty())
            changes.push_back(frames);
        onDisk = now;
    }
    ASSERT_TRUE(finished) << console.sys.cpu.errorText;

    EXPECT_EQ(result(console, 0), 2u);
    EXPECT_EQ(result(console, 1), 2u);
    EXPECT_EQ(result(console, 2), 2u);
    EXPECT_EQ(result(console, 3), 256u) << "synchronous write";
    EXPECT_EQ(result(console, 4), 1u) << "the card event of the frames written at once";
    EXPECT_EQ(result(console, 5), 0u) << "no file event for a synchronous write";
    EXPECT_EQ(result(console, 6), 256u) << "synchronous read";
    EXPECT_EQ(result(console, 7), 1u);

    EXPECT_EQ(result(console, 8), 2u);
    EXPECT_EQ(result(console, 9), 0u) << "asynchronous write";
    // Each request waits for its port's turn, every second vertical blank: two frames
    // written and the card's answer to the info request that checks them.
    EXPECT_EQ(result(console, 10), 6u);
    EXPECT_EQ(result(console, 11), 1u) << "the descriptor's event";
    EXPECT_EQ(result(console, 12), 0u) << "asynchronous read";
    EXPECT_EQ(result(console, 13), 4u);
    EXPECT_EQ(result(console, 14), 1u);
    EXPECT_EQ(result(console, 15), 1u);

    EXPECT_EQ(result(console, 16), 2u);
    EXPECT_EQ(console.sys.bios.readString(names, 32), "BESLES-QVCARD00");
    EXPECT_EQ(console.sys.bios.readString(names + 32, 32), "BESLES-QVCARD01");
    EXPECT_EQ(result(console, 17), 3u * 8192);
    EXPECT_EQ(result(console, 18), 64u);

    EXPECT_EQ(result(console, 19), 1u) << "_card_read queued";
    EXPECT_EQ(result(console, 20), 2u);
    EXPECT_EQ(result(console, 21), 1u) << "frame 64 holds the file's first sector";

    EXPECT_EQ(result(console, 22), 1u) << "erase";
    EXPECT_EQ(result(console, 23), 1u);
    EXPECT_EQ(console.sys.bios.readString(names + 4 * 32, 32), "BESLES-QVCARD01");
    EXPECT_EQ(result(console, 24), 3u * 8192);
    EXPECT_EQ(result(console, 25), 4u * 64);
    EXPECT_EQ(result(console, 26), 0xFFFFFFFFu) << "write to a closed file";

    EXPECT_TRUE(fileFollowsCard);
    const std::vector<std::vector<uint32_t>> expected = {
        {1, 2, 3}, // the first file's three directory frames
        {4, 5, 6}, // the second's
        {64, 65},  // two sectors written at once
        {127},     // the asynchronous write, one frame at each of its requests
        {128},     // the next block's first frame, through the directory's link
        {1, 2, 3}, // erased: the first file's blocks marked deleted
    };
    EXPECT_EQ(changes, expected);
    const std::string image = folder.read("card.bin");
    EXPECT_EQ(uint8_t(image[1 * 128]), 0xA1);
    EXPECT_EQ(uint8_t(image[2 * 128]), 0xA2);
    EXPECT_EQ(uint8_t(image[3 * 128]), 0xA3);
    EXPECT_EQ(uint8_t(image[4 * 128]), 0x51);
}

} // namespace
} // namespace qv
