#include "render/capture/world_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "core/title_world.h"

namespace qv {
namespace {

uint32_t floatBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

std::vector<uint32_t> encoded(const TitleWorld* world, const TitleWorld* previous = nullptr)
{
    std::vector<uint32_t> words = {1, 2, 3};
    encodeWorld(world, words, previous);
    return words;
}

TEST(WorldEncodingTest, NoAnswerIsNineThenZero)
{
    EXPECT_EQ(encoded(nullptr), (std::vector<uint32_t>{9, 0}));
}

TEST(WorldEncodingTest, AnEmptyWorldIsWrittenFieldByFieldInOrder)
{
    const TitleWorld world;
    const uint32_t one = floatBits(1.0f);
    const std::vector<uint32_t> expected = {
        9,   1,                            // marker, flags: not drawn
        0,   0, 0, 0,                      // step, metres per unit
        0,   0,                            // reason, stage folder
        one, 0, 0, 0,   one, 0, 0, 0, one, // camera rotation
        0,   0, 0, 0,   0,   0,            // eye
        0,   0, 0, one, 0,   0, 0,         // lens, centre, aspect, canvas, changes
        0,                                 // camera note
        0,   0, 0, 0,   0,   0, 0,         // fog
        0,   0,                            // bodies, mirror views
        0,   0, 0, 0,                      // cut move and turn
        0,   0,                            // glows, effect notes
    };
    EXPECT_EQ(encoded(&world), expected);
}

TEST(WorldEncodingTest, TheFlagsWordAndTextsFollowTheAnswer)
{
    const struct {
        bool drawn;
        uint8_t valid;
        uint8_t carRig;
        uint32_t flags;
    } cases[] = {
        {false, 0, 0, 1}, {true, 0, 0, 3}, {true, 1, 0, 7}, {false, 0, 1, 17}, {true, 1, 1, 23},
    };
    for (const auto& c : cases) {
        TitleWorld world;
        world.drawn = c.drawn;
        world.camera.valid = c.valid;
        world.camera.carRig = c.carRig;
        world.reason = "abcde";
        const std::vector<uint32_t> words = encoded(&world);
        EXPECT_EQ(words[1], c.flags);
        EXPECT_NE(words[1], 9u) << "9, 9 never starts a full encoding";
        EXPECT_EQ(std::vector<uint32_t>(words.begin() + 6, words.begin() + 10),
                  (std::vector<uint32_t>{5, 0x64636261, 0x65, 0}))
            << "the reason's length, its bytes padded, then the empty stage folder";
    }
}

WorldBody paintedBody(uint64_t id, uint32_t areas)
{
    WorldBody body;
    body.id = id;
    for (uint32_t i = 0; i < areas; ++i) {
        PaintArea area;
        area.pageX = uint16_t(64 * i);
        area.pageY = 256;
        area.depth = 1;
        area.uMax = 63;
        area.count = 4 + i;
        body.paint.push_back(area);
    }
    return body;
}

// The words of a body's paint areas: the last words of an encoding of one body, before the
// six words that follow the bodies in an otherwise empty world.
std::vector<uint32_t> paintWords(const std::vector<uint32_t>& words, std::size_t count)
{
    const std::size_t end = words.size() - 7;
    return std::vector<uint32_t>(words.begin() + std::ptrdiff_t(end - count), words.begin() + std::ptrdiff_t(end));
}

TEST(WorldEncodingTest, ABodysPaintIsOneWordWhenTheSameBodyHadItInThePreviousAnswer)
{
    TitleWorld before;
    before.bodies = {paintedBody(7, 2)};
    const struct {
        const char* name;
        WorldBody body;
        bool same;
    } cases[] = {
        {"same paint", paintedBody(7, 2), true},
        {"another body", paintedBody(8, 2), false},
        {"one area fewer", paintedBody(7, 1), false},
        {"a count changed",
         [] {
             WorldBody body = paintedBody(7, 2);
             body.paint[1].count = 99;
             return body;
         }(),
         false},
    };
    for (const auto& c : cases) {
        TitleWorld world;
        world.bodies = {c.body};
        world.bodies[0].position = {1.0, 2.0, 3.0};
        const std::vector<uint32_t> full = encoded(&world);
        const std::vector<uint32_t> against = encoded(&world, &before);
        if (c.same) {
            EXPECT_EQ(against.size(), full.size() - 12) << c.name;
            EXPECT_EQ(paintWords(against, 1), std::vector<uint32_t>{samePaint}) << c.name;
        } else {
            EXPECT_EQ(against, full) << c.name;
        }
    }
    TitleWorld world;
    world.bodies = {paintedBody(7, 2)};
    EXPECT_EQ(paintWords(encoded(&world), 13),
              (std::vector<uint32_t>{2, 0 | 256u << 16, 0, 1, 0, 63, 4, 64 | 256u << 16, 0, 1, 0, 63, 5}));
}

TEST(WorldEncodingTest, TheGroundBlockIsWrittenOnlyWhenPresent)
{
    TitleWorld world;
    world.bodies = {paintedBody(1, 0)};
    const std::vector<uint32_t> without = encoded(&world);
    world.bodies[0].ground.present = 1;
    world.bodies[0].ground.airborne = 1;
    world.bodies[0].ground.wheelNodes = {"wheel"};
    const std::vector<uint32_t> with = encoded(&world);
    // Up (6 words), the wheel list with one name (4), the unsprung rotation (9), no nodes (1),
    // the lift (2).
    EXPECT_EQ(with.size(), without.size() + 22);
    const uint32_t name[] = {5, 0x65656877, 0x6C};
    const auto wheel = std::search(with.begin(), with.end(), std::begin(name), std::end(name));
    EXPECT_NE(wheel, with.end()) << "the wheel node's name";
}

} // namespace
} // namespace qv
