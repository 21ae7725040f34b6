#include "core/sky_dome.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "base/text_utils.h"
#include "core/quillore_module.h"
#include "core/sky_record.h"
#include "cpu/bus.h"

namespace qv {
namespace {

constexpr uint32_t domePointer = 0x80060000;
constexpr uint32_t table = 0x80060010;
constexpr uint32_t primitives = 0x80061000;
constexpr uint32_t vertices = 0x80068000;
constexpr uint32_t lightPointer = 0x80060004;
constexpr uint32_t lightRecord = 0x80060100;

// A vertex at the elevation and azimuth (degrees) on a sphere of radius 4000, y down.
std::array<int16_t, 3> onSphere(double elevation, double azimuth)
{
    const double e = elevation * M_PI / 180.0;
    const double a = azimuth * M_PI / 180.0;
    return {int16_t(std::lround(4000 * std::cos(e) * std::sin(a))), int16_t(std::lround(-4000 * std::sin(e))),
            int16_t(std::lround(4000 * std::cos(e) * std::cos(a)))};
}

struct Triangle {
    uint16_t corners[3];
    uint32_t colours[3];
};

// A dome model as the game keeps it, laid out in RAM by the test.
class SkyDomeTest : public testing::Test {
protected:
    Bus bus;
    QuilloreModule module;

    void readLine(const char* line)
    {
        std::string error;
        ASSERT_TRUE(module.readDirective(splitWords(line), error));
        ASSERT_EQ(error, "") << line;
    }
    void poke(uint32_t address, uint32_t value) { ASSERT_TRUE(bus.copyIn(address, &value, 4)); }
    void pokeHalf(uint32_t address, uint16_t value) { ASSERT_TRUE(bus.copyIn(address, &value, 2)); }

    // One model whose primitives are a packet of type 1, then the triangles.
    void layOutDome(const std::vector<std::array<int16_t, 3>>& points, const std::vector<Triangle>& triangles,
                    uint32_t models = 1)
    {
        poke(domePointer, table);
        poke(table, models);
        poke(table + 4, vertices);
        poke(table + 8, uint32_t(points.size()));
        poke(table + 12, primitives);
        uint32_t at = primitives;
        // A packet of another type, walked over.
        pokeHalf(at, 1);
        pokeHalf(at + 2, 1);
        at += 4 + 28;
        pokeHalf(at, 7);
        pokeHalf(at + 2, uint16_t(triangles.size()));
        at += 4;
        for (const Triangle& triangle : triangles) {
            for (int i = 0; i < 3; ++i) {
                pokeHalf(at + 2 * i, triangle.corners[i]);
                poke(at + 8 + 4 * i, triangle.colours[i]);
            }
            at += 20;
        }
        // The walk ends at a packet with no elements.
        pokeHalf(at, 7);
        pokeHalf(at + 2, 0);
        if (models >= 2) {
            // Entry 1's primitives begin where entry 0's end.
            poke(table + 24, at + 4);
        }
        for (std::size_t i = 0; i < points.size(); ++i) {
            const uint32_t address = vertices + uint32_t(i) * 8;
            pokeHalf(address, uint16_t(points[i][0]));
            pokeHalf(address + 2, uint16_t(points[i][1]));
            pokeHalf(address + 4, uint16_t(points[i][2]));
        }
    }

    void layOutLight(int16_t x, int16_t y, int16_t z, uint32_t colour)
    {
        poke(lightPointer, lightRecord);
        poke(lightRecord + 4, colour);
        poke(lightRecord + 16, uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16);
        poke(lightRecord + 20, uint16_t(z));
    }

    struct Boundary {
        float height;
        float distance;
        float radius;
        uint8_t toward[3];
        uint8_t away[3];
    };
    static void expectBoundaries(const SkyRecord& sky, const std::vector<Boundary>& expected)
    {
        ASSERT_EQ(sky.layers.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const SkyRecord::Layer& layer = sky.layers[i];
            EXPECT_FLOAT_EQ(layer.height, expected[i].height) << i;
            EXPECT_EQ(layer.distance, expected[i].distance) << i;
            EXPECT_EQ(layer.radius, expected[i].radius) << i;
            EXPECT_EQ(std::memcmp(layer.towardSun, expected[i].toward, 3), 0) << i;
            EXPECT_EQ(std::memcmp(layer.awayFromSun, expected[i].away, 3), 0) << i;
            EXPECT_TRUE(layer.turns) << i;
            EXPECT_FALSE(layer.glows) << i;
        }
    }
};

uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return red | green << 8 | blue << 16;
}

TEST(NearestByAzimuthTest, GoesEitherWayRoundAndKeepsTheFirstOfEquals)
{
    std::vector<DomeVertex> ring(3);
    ring[0].azimuth = 0;
    ring[1].azimuth = 120;
    ring[2].azimuth = -120;
    EXPECT_EQ(&nearestByAzimuth(ring, 180), &ring[1]);
    EXPECT_EQ(&nearestByAzimuth(ring, 200), &ring[2]);
    EXPECT_EQ(&nearestByAzimuth(ring, 350), &ring[0]);
    EXPECT_EQ(&nearestByAzimuth(ring, 600), &ring[2]);
}

// Rings of vertices at the elevations, each ring's vertices at the azimuths, joined ring to
// ring by two triangles a step; each corner takes its vertex's colour.
struct RingDome {
    std::vector<std::array<int16_t, 3>> points;
    std::vector<Triangle> triangles;

    RingDome(const std::vector<double>& elevations, const std::vector<double>& azimuths,
             uint32_t (*colourOf)(uint16_t vertex, uint32_t use))
    {
        const uint16_t step = uint16_t(azimuths.size());
        for (double elevation : elevations)
            for (double azimuth : azimuths)
                points.push_back(onSphere(elevation, azimuth));
        std::vector<uint32_t> uses(points.size());
        const auto corner = [&](uint16_t vertex) { return colourOf(vertex, uses[vertex]++); };
        for (uint16_t ring = 0; ring + 1u < elevations.size(); ++ring) {
            for (uint16_t j = 0; j < step; ++j) {
                const uint16_t a = uint16_t(ring * step + j);
                const uint16_t b = uint16_t((ring + 1) * step + j);
                const uint16_t c = uint16_t((ring + 1) * step + (j + 1) % step);
                const uint16_t d = uint16_t(ring * step + (j + 1) % step);
                triangles.push_back({{a, b, c}, {corner(a), corner(b), corner(c)}});
                triangles.push_back({{a, c, d}, {corner(a), corner(c), corner(d)}});
            }
        }
    }
};

TEST_F(SkyDomeTest, ASkyLitByTheCourseSun)
{
    readLine("sky dome=80060000 fade=1F800010 metres_per_unit=2.5");
    readLine("sun lights=80060004");
    // Vertex 5 (the 30 degree ring's, toward the sun) is given two colours by turns.
    const RingDome dome({75, 30, 0, -10}, {0, 90, 180, 270}, [](uint16_t vertex, uint32_t use) {
        if (vertex == 5)
            return use % 2 == 0 ? rgb(100, 50, 9) : rgb(101, 52, 10);
        return rgb(vertex * 12u, 255 - vertex * 12u, 40u + vertex);
    });
    layOutDome(dome.points, dome.triangles);
    layOutLight(3547, -2048, 0, rgb(200, 100, 0));
    const uint32_t fade = 0x0800;
    std::memcpy(&bus.scratchpad[0x10], &fade, 4);

    TitleLight light;
    ASSERT_TRUE(module.courseLight(bus, light));
    EXPECT_FLOAT_EQ(light.direction[0], 0.86601073f);
    EXPECT_FLOAT_EQ(light.direction[1], -0.50002539f);
    EXPECT_EQ(light.direction[2], 0.0f);
    EXPECT_EQ(light.colour[0], 1.0f);
    EXPECT_EQ(light.colour[1], 0.5f);
    EXPECT_EQ(light.colour[2], 0.0f);

    SkyRecord sky;
    ASSERT_TRUE(module.skyDome(0, bus, sky));
    EXPECT_EQ(sky.shape, SkyRecord::Shape::dome);
    EXPECT_EQ(sky.name, "the course's dome, live");
    EXPECT_EQ(sky.domeCorners.size(), dome.triangles.size() * 3);
    EXPECT_EQ(sky.domeFade, 0.5f);
    EXPECT_EQ(sky.metresPerUnit, 2.5f);
    EXPECT_FLOAT_EQ(sky.sunAt[0], 90.0f);
    EXPECT_FLOAT_EQ(sky.sunAt[1], 30.00168f);
    EXPECT_TRUE(sky.hasGround);
    EXPECT_EQ(sky.ground[0], 48);
    EXPECT_EQ(sky.hash, 0x7DA2B0603763B571u);
    expectBoundaries(sky, {
                              {14933333.0f, 4000000, 0, {12, 243, 41}, {36, 219, 43}},
                              {2309468.75f, 4000000, 0, {100, 51, 9}, {84, 171, 47}},
                              {-705762.875f, 0, 4000000, {156, 99, 53}, {180, 75, 55}},
                          });
    const uint8_t zenith[3] = {36, 219, 43};
    EXPECT_EQ(std::memcmp(sky.zenith, zenith, 3), 0);
}

TEST_F(SkyDomeTest, ASkyOfManyRingsWithoutASun)
{
    readLine("sky dome=80060000 fade=1F800010");
    const RingDome dome({80, 60, 40, 20, 5, -10}, {0, 120, 240},
                        [](uint16_t vertex, uint32_t) { return rgb(vertex * 10u, 255 - vertex * 10u, vertex); });
    layOutDome(dome.points, dome.triangles, 2);
    const uint32_t fade = 0x1800;
    std::memcpy(&bus.scratchpad[0x10], &fade, 4);

    SkyRecord sky;
    ASSERT_TRUE(module.skyDome(0, bus, sky));
    EXPECT_EQ(sky.domeFade, 1.0f) << "1.5 is clamped";
    EXPECT_EQ(sky.sunAt[0], 0.0f);
    EXPECT_EQ(sky.sunAt[1], -1000.0f);
    EXPECT_EQ(sky.hash, 0x80D884B917621FE7u);
    // The four highest rings and the lowest; away from the sun is the ring's vertex at 120
    // degrees, the first of the two as near to 180.
    expectBoundaries(sky, {
                              {22673822.0f, 4000000, 0, {0, 255, 0}, {10, 245, 1}},
                              {6928101.5f, 4000000, 0, {30, 225, 3}, {40, 215, 4}},
                              {3356081.75f, 4000000, 0, {60, 195, 6}, {70, 185, 7}},
                              {1455858.0f, 4000000, 0, {90, 165, 9}, {100, 155, 10}},
                              {-705761.375f, 0, 4000000, {150, 105, 15}, {160, 95, 16}},
                          });
    const uint8_t zenith[3] = {10, 245, 1};
    EXPECT_EQ(std::memcmp(sky.zenith, zenith, 3), 0);
    const SkyRecord::DomeCorner& first = sky.domeCorners.front();
    EXPECT_FLOAT_EQ(first.direction[0], 0.0f);
    EXPECT_FLOAT_EQ(first.direction[1], -0.9847886f);
    EXPECT_FLOAT_EQ(first.direction[2], 0.17375681f);
    EXPECT_EQ(first.colour[1], 255);
}

TEST_F(SkyDomeTest, ADomeAboveTheHorizonEndsWithItsLowestRingAgain)
{
    readLine("sky dome=80060000");
    const RingDome dome({60, 20}, {0, 120, 240}, [](uint16_t vertex, uint32_t) { return rgb(vertex, 0, 0); });
    layOutDome(dome.points, dome.triangles);
    SkyRecord sky;
    ASSERT_TRUE(module.skyDome(0, bus, sky));
    ASSERT_EQ(sky.layers.size(), 3u);
    EXPECT_EQ(sky.layers[2].height, sky.layers[1].height);
    EXPECT_EQ(sky.layers[1].distance, 4000000.0f);
    EXPECT_EQ(sky.layers[2].distance, 0.0f);
    EXPECT_EQ(sky.layers[2].radius, 4000000.0f);
    EXPECT_EQ(sky.layers[2].towardSun[0], 3);
    EXPECT_EQ(sky.domeFade, 0.0f) << "no fade word";
}

TEST_F(SkyDomeTest, DomesThatCannotBeRead)
{
    readLine("sky dome=80060000");
    const RingDome dome({60, 20}, {0, 120, 240}, [](uint16_t, uint32_t) { return rgb(1, 2, 3); });
    SkyRecord sky;
    sky.name = "before";
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"a table of no models", [&] { poke(table, 0); }},
        {"a table of 17 models", [&] { poke(table, 17); }},
        {"1025 vertices", [&] { poke(table + 8, 1025); }},
        {"a table pointer outside RAM", [&] { poke(domePointer, 0x1F800000); }},
        {"an unaligned table", [&] { poke(domePointer, table + 2); }},
        {"primitives after their end", [&] { poke(table + 12, vertices); }},
        {"a vertex index out of range", [&] { pokeHalf(primitives + 32 + 4, 6); }},
        {"a vertex at the eye",
         [&] {
             poke(vertices, 0);
             pokeHalf(vertices + 4, 0);
         }},
        {"no triangle", [&] { pokeHalf(primitives + 32 + 2, 0); }},
        {"a packet past the primitives' end", [&] { pokeHalf(primitives + 32 + 2, 0x800); }},
    };
    for (const Case& c : cases) {
        layOutDome(dome.points, dome.triangles);
        SkyRecord check;
        ASSERT_TRUE(module.skyDome(0, bus, check)) << c.what;
        c.spoil();
        EXPECT_FALSE(module.skyDome(0, bus, sky)) << c.what;
        EXPECT_EQ(sky.name, "before") << "the record is left as it was: " << c.what;
    }
}

TEST_F(SkyDomeTest, CourseLightsThatCannotBeRead)
{
    TitleLight light;
    EXPECT_FALSE(module.courseLight(bus, light)) << "no sun line";
    readLine("sun lights=80060004");
    layOutLight(0, 0, 0, rgb(0, 0, 0));
    EXPECT_FALSE(module.courseLight(bus, light)) << "a zero direction";
    layOutLight(0, 0, -16, rgb(0, 0, 0));
    ASSERT_TRUE(module.courseLight(bus, light));
    EXPECT_EQ(light.direction[2], -1.0f);
    EXPECT_EQ(light.colour[0], 0.0f) << "black stays black";
    poke(lightPointer, 0x801FFFE0);
    EXPECT_FALSE(module.courseLight(bus, light)) << "a record running past RAM";
    poke(lightPointer, lightRecord + 2);
    EXPECT_FALSE(module.courseLight(bus, light)) << "an unaligned record";
}

} // namespace
} // namespace qv
