#include "render/d3d12/lights/d3d12_model_emitters.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(EmitterSetsTest, AModelStandingThirtyFramesTurnsStatic)
{
    EmitterSets sets;
    std::vector<uint64_t> keys = {11, 0}, places = {21, 0};
    std::vector<uint8_t> classes(2);
    // The first frame: every model with emitters is static at once.
    EXPECT_TRUE(sets.classify(keys, places, classes));
    EXPECT_EQ(classes, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(sets.version(), 1u);
    // A second model comes: moving for 29 frames, static on the 30th.
    keys[1] = 12;
    places[1] = 22;
    for (int frame = 1; frame < 30; ++frame) {
        EXPECT_FALSE(sets.classify(keys, places, classes)) << frame;
        EXPECT_EQ(classes[1], 2) << frame;
    }
    EXPECT_TRUE(sets.classify(keys, places, classes));
    EXPECT_EQ(classes, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(sets.version(), 2u);
    EXPECT_NE(sets.setHash(), 0u);
    EXPECT_EQ(sets.setHash() & 1, 1u);
}

TEST(EmitterSetsTest, EachStaticKeyIsMatchedOnceAndABlinkingModelWaitsLongerEachTime)
{
    EmitterSets sets;
    std::vector<uint64_t> keys = {5, 5}, places = {9, 9};
    std::vector<uint8_t> classes(2);
    sets.classify(keys, places, classes);
    EXPECT_EQ(classes, (std::vector<uint8_t>{1, 1}));
    // Three of the same: the third matches no old key, so the old set holds and it moves.
    keys = {5, 5, 5};
    places = {9, 9, 9};
    classes.assign(3, 0);
    EXPECT_FALSE(sets.classify(keys, places, classes));
    EXPECT_EQ(classes, (std::vector<uint8_t>{1, 1, 2}));

    // A lone static model whose emitters change in place: its wait doubles, up to 7680.
    EmitterSets blink;
    std::vector<uint64_t> key = {100}, place = {200};
    std::vector<uint8_t> one(1);
    std::vector<uint64_t> other = {200, 7};
    std::vector<uint64_t> otherPlaces = {200, 8};
    std::vector<uint8_t> two(2);
    // Another static model keeps the set from being empty while the blinking one changes.
    blink.classify(other, otherPlaces, two);
    uint32_t expected = 60;
    for (int time = 0; time < 10; ++time) {
        other[0] = 300 + uint64_t(time); // its emitters changed where it stands
        blink.classify(other, otherPlaces, two);
        EXPECT_EQ(blink.threshold(200), expected) << time;
        EXPECT_EQ(two[0], 2) << time;
        // It stands unchanged until it is static again.
        for (uint32_t f = 1; f < expected; ++f)
            blink.classify(other, otherPlaces, two);
        EXPECT_EQ(two[0], 1) << time;
        expected = std::min<uint32_t>(expected * 2, 7680);
    }
    EXPECT_EQ(blink.threshold(200), 7680u);
}

TEST(EmitterSetsTest, TheThresholdsKeepTheNewestSixtyFour)
{
    EmitterSets sets;
    std::vector<uint8_t> classes(2);
    const std::vector<uint64_t> lone = {999, 0}, lonePlace = {1000, 0};
    sets.classify(lone, lonePlace, classes);
    for (uint64_t place = 1; place <= 65; ++place) {
        // A model stands until it is static, then changes in place.
        std::vector<uint64_t> keys = {999, place * 10}, places = {1000, place};
        for (int frame = 0; frame < 30; ++frame)
            sets.classify(keys, places, classes);
        ASSERT_EQ(classes[1], 1) << place;
        keys[1] = place * 10 + 1;
        sets.classify(keys, places, classes);
    }
    EXPECT_EQ(sets.thresholds(), 64u);
    EXPECT_EQ(sets.threshold(1), 30u) << "the oldest went";
    EXPECT_EQ(sets.threshold(65), 60u);
}

TEST(EmitterKeyTest, KeysFollowTheRowsAndThePlaceAndEmittersLandInTheWorld)
{
    std::vector<float> rows = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0.5f, 1, 0, 0, 0.25f};
    EmitterPlacement model;
    model.rows = rows;
    model.position = {10, 0, 0};
    model.scale = 2;
    EXPECT_EQ(emitterKey(EmitterPlacement{}, 0), 0u);
    const uint64_t key = emitterKey(model, 0);
    EXPECT_EQ(key & 1, 1u);
    EXPECT_NE(emitterKey(model, 0.5f), key);
    EmitterPlacement moved = model;
    moved.position[2] = 1;
    EXPECT_NE(emitterKey(moved, 0), key);
    EXPECT_NE(placeKey(moved), placeKey(model));

    // Turned a quarter about y: the model's x is the world's -z.
    model.basis = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    std::vector<GridLamp> out;
    const EmitterPlacement models[] = {model};
    gatherEmitters(models, 127, 0, out, {}, 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].position, (std::array<double, 3>{10, 0, -2}));
    EXPECT_EQ(out[0].facing, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(out[0].along, (std::array<float, 3>{0, 0, -1}));
    EXPECT_EQ(out[0].radius, 0.5f);
    EXPECT_EQ(out[0].halfHeight, 0.25f);
    // No colour: the least reach, 2 a unit of scale.
    EXPECT_EQ(out[0].reach, 4.0f);
    EXPECT_EQ(out[0].kind, 1.0f);
    const uint8_t classes[] = {2};
    gatherEmitters(models, 127, 0, out, classes, 1);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace qv::test
