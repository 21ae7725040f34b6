#include "cpu/gte.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cpu/gte_capture_hooks.h"
#include "cpu/gte_flag_tally.h"

namespace {

using qv::Gte;

enum Op : uint32_t {
    RTPS = 0x01,
    NCLIP = 0x06,
    OP = 0x0C,
    DPCS = 0x10,
    INTPL = 0x11,
    MVMVA = 0x12,
    NCDS = 0x13,
    CDP = 0x14,
    NCDT = 0x16,
    NCCS = 0x1B,
    CC = 0x1C,
    NCS = 0x1E,
    NCT = 0x20,
    SQR = 0x28,
    DCPL = 0x29,
    DPCT = 0x2A,
    AVSZ3 = 0x2D,
    AVSZ4 = 0x2E,
    RTPT = 0x30,
    GPF = 0x3D,
    GPL = 0x3E,
    NCCT = 0x3F,
};

// A command word: opcode, sf (shift by 12), lm, and the MVMVA selectors.
uint32_t command(uint32_t op, bool sf = true, bool lm = false, uint32_t matrix = 0, uint32_t vector = 0,
                 uint32_t translation = 0)
{
    return 0x4A000000 | op | (sf ? 1u << 19 : 0) | (lm ? 1u << 10 : 0) | matrix << 17 | vector << 15 |
           translation << 13;
}

uint32_t xy(int32_t x, int32_t y)
{
    return Gte::packScreenXY(x, y);
}

// A capture that hears and keeps nothing.
class QuietCapture final : public qv::GteCaptureHooks {
public:
    uint32_t gteTag(uint32_t) const override { return 0; }
    void setGteTag(uint32_t, uint32_t) override {}
    void transformChanged(uint32_t, uint32_t, uint32_t) override {}
    void noteVertex(const Gte&, int) override {}
    void noteDepthCue(const Gte&, int64_t, int64_t, int64_t) override {}
    void noteLightSetup(const Gte&, uint8_t, uint8_t) override {}
    void colourPushed() override {}
};

// A capture that keeps the lighting notes it is given, as (opcode, extra value).
class LightNoteCapture final : public qv::GteCaptureHooks {
public:
    uint32_t gteTag(uint32_t) const override { return 0; }
    void setGteTag(uint32_t, uint32_t) override {}
    void transformChanged(uint32_t, uint32_t, uint32_t) override {}
    void noteVertex(const Gte&, int) override {}
    void noteDepthCue(const Gte&, int64_t, int64_t, int64_t) override {}
    void noteLightSetup(const Gte&, uint8_t opcode, uint8_t extra) override { notes.push_back({opcode, extra}); }
    void colourPushed() override {}

    std::vector<std::pair<uint8_t, uint8_t>> notes;
};

uint32_t colour(uint32_t r, uint32_t g, uint32_t b, uint32_t code)
{
    return r | g << 8 | b << 16 | code << 24;
}

constexpr uint32_t flagMac1Positive = 1u << 30;
constexpr uint32_t flagMac1Negative = 1u << 27;
constexpr uint32_t flagIr1 = 1u << 24;
constexpr uint32_t flagIr2 = 1u << 23;
constexpr uint32_t flagIr3 = 1u << 22;
constexpr uint32_t flagR = 1u << 21;
constexpr uint32_t flagG = 1u << 20;
constexpr uint32_t flagB = 1u << 19;

class GteTest : public ::testing::Test {
protected:
    // Rotation identity (1.0 = 0x1000), translation, projection distance and offsets.
    void camera(int32_t tx, int32_t ty, int32_t tz, uint32_t h)
    {
        gte.writeControl(0, 0x1000);
        gte.writeControl(1, 0);
        gte.writeControl(2, 0x1000);
        gte.writeControl(3, 0);
        gte.writeControl(4, 0x1000);
        gte.writeControl(5, uint32_t(tx));
        gte.writeControl(6, uint32_t(ty));
        gte.writeControl(7, uint32_t(tz));
        gte.writeControl(26, h);
    }
    void vector(int k, int16_t x, int16_t y, int16_t z)
    {
        gte.writeData(2 * k, xy(x, y));
        gte.writeData(2 * k + 1, uint32_t(int32_t(z)));
    }
    void irs(int32_t ir0, int32_t ir1, int32_t ir2, int32_t ir3)
    {
        gte.writeData(8, uint32_t(ir0));
        gte.writeData(9, uint32_t(ir1));
        gte.writeData(10, uint32_t(ir2));
        gte.writeData(11, uint32_t(ir3));
    }
    // Light 1 along X with the given colour column; the background colour.
    void lighting(int16_t lr, int16_t lg, int16_t lb, int32_t rbk, int32_t gbk, int32_t bbk)
    {
        gte.writeControl(8, 0x1000);
        gte.writeControl(9, 0);
        gte.writeControl(10, 0);
        gte.writeControl(11, 0);
        gte.writeControl(12, 0);
        gte.writeControl(13, uint32_t(rbk));
        gte.writeControl(14, uint32_t(gbk));
        gte.writeControl(15, uint32_t(bbk));
        gte.writeControl(16, uint16_t(lr));
        gte.writeControl(17, uint32_t(uint16_t(lg)) << 16);
        gte.writeControl(18, 0);
        gte.writeControl(19, uint16_t(lb));
        gte.writeControl(20, 0);
    }
    int32_t data(uint32_t n) { return int32_t(gte.readData(n)); }

    Gte gte;
};

TEST_F(GteTest, RtpsProjectsOneVertex)
{
    camera(0, 0, 1000, 1000);
    gte.writeControl(24, uint32_t(160 << 16));
    gte.writeControl(25, uint32_t(120 << 16));
    gte.writeControl(27, uint32_t(-0x100)); // DQA
    gte.writeControl(28, 0x1000000);        // DQB
    vector(0, 100, 50, 0);
    EXPECT_EQ(gte.execute(command(RTPS)), 0u);
    EXPECT_EQ(data(25), 100);
    EXPECT_EQ(data(26), 50);
    EXPECT_EQ(data(27), 1000);
    EXPECT_EQ(data(9), 100);
    EXPECT_EQ(data(11), 1000);
    EXPECT_EQ(data(19), 1000);
    EXPECT_EQ(gte.readData(14), xy(260, 170));
    // Depth cue: q = 0x10000, so MAC0 = DQA·q + DQB and IR0 = MAC0 >> 12.
    EXPECT_EQ(data(24), -0x100 * 0x10000 + 0x1000000);
    EXPECT_EQ(data(8), 0);
}

TEST_F(GteTest, RtptProjectsThreeVerticesAndCuesDepthAfterTheLast)
{
    camera(0, 0, 0, 100);
    gte.writeControl(27, 0x10);
    gte.writeControl(28, 0);
    vector(0, 10, 20, 100);
    vector(1, -30, 40, 200);
    vector(2, 50, -60, 400);
    gte.writeData(19, 7); // SZ3, moved down to SZ0 by the three vertices
    EXPECT_EQ(gte.execute(command(RTPT)), 0u);
    EXPECT_EQ(gte.readData(12), xy(10, 20));
    EXPECT_EQ(gte.readData(13), xy(-15, 20));
    EXPECT_EQ(gte.readData(14), xy(12, -15));
    EXPECT_EQ(data(16), 7);
    EXPECT_EQ(data(17), 100);
    EXPECT_EQ(data(18), 200);
    EXPECT_EQ(data(19), 400);
    // The depth cue of the last vertex only: q = 0x4000 (H/SZ3 = 0.25).
    EXPECT_EQ(data(24), 0x10 * 0x4000);
    EXPECT_EQ(data(8), 0x40);
}

TEST_F(GteTest, ProjectionFlags)
{
    struct Case {
        const char* what;
        int32_t tz;
        uint32_t h;
        int16_t vx, vy;
        bool sf;
        uint32_t flags;
        uint32_t sxy2;
    };
    const Case cases[] = {
        // Nothing in front: the divide overflows, q = 0x1FFFF.
        {"zero depth", 0, 1000, 100, 0, true, Gte::flagError | Gte::flagDivide, xy(199, 0)},
        {"H at twice SZ3", 500, 1000, 1, 1, true, Gte::flagError | Gte::flagDivide, xy(1, 1)},
        {"screen X and Y saturate", 100, 1000, 0x7FFF, -0x8000, true,
         Gte::flagError | Gte::flagSx2 | Gte::flagSy2 | Gte::flagDivide | Gte::flagMac0Positive | Gte::flagMac0Negative,
         xy(0x3FF, -0x400)},
        {"behind the camera", -100, 1000, 0, 0, true, Gte::flagError | Gte::flagSz3Otz | Gte::flagDivide, xy(0, 0)},
    };
    for (const Case& c : cases) {
        gte.reset();
        camera(0, 0, c.tz, c.h);
        vector(0, c.vx, c.vy, 0);
        EXPECT_EQ(gte.execute(command(RTPS, c.sf)), c.flags) << c.what;
        EXPECT_EQ(gte.readControl(31), c.flags) << c.what;
        EXPECT_EQ(gte.readData(14), c.sxy2) << c.what;
    }
}

TEST_F(GteTest, Ir3SaturatesWithoutItsFlagWhenOnlyTheUnshiftedSumIsLarge)
{
    camera(0, 0, 0x10, 0);
    vector(0, 0, 0, 0);
    const uint32_t flags = gte.execute(command(RTPS, false));
    EXPECT_EQ(data(27), 0x10000);
    EXPECT_EQ(data(11), 0x7FFF);
    EXPECT_EQ(flags & flagIr3, 0u);
    EXPECT_EQ(data(19), 0x10);
}

TEST_F(GteTest, MacOverflowFlagsBothWays)
{
    camera(0x7FFFFFFF, INT32_MIN, 0x1000, 0x1000);
    vector(0, 0x7FFF, -0x7FFF, 0);
    gte.writeControl(0, 0x7FFF);
    gte.writeControl(2, 0x7FFF | 0x1000 << 16); // RT22 = 0x7FFF, RT23 = 0x1000
    const uint32_t flags = gte.execute(command(RTPS));
    EXPECT_NE(flags & flagMac1Positive, 0u);
    EXPECT_NE(flags & (1u << 26), 0u) << "MAC2-";
    EXPECT_NE(flags & Gte::flagError, 0u);
    EXPECT_EQ(flags & flagMac1Negative, 0u);
}

TEST_F(GteTest, EveryMacRowOverflowsBothWays)
{
    for (int n = 0; n < 3; ++n)
        gte.writeControl(5 + n, 0x7FFFFFFF);
    gte.writeControl(0, 0x7FFF);
    gte.writeControl(2, 0x7FFF);
    gte.writeControl(4, 0x7FFF);
    vector(0, 0x7FFF, 0x7FFF, 0x7FFF);
    EXPECT_EQ(gte.execute(command(MVMVA)), Gte::flagError | 0x70000000u | flagIr1 | flagIr2 | flagIr3);
    for (int n = 0; n < 3; ++n)
        gte.writeControl(5 + n, uint32_t(INT32_MIN));
    vector(0, -0x8000, -0x8000, -0x8000);
    EXPECT_EQ(gte.execute(command(MVMVA)), Gte::flagError | 0x0E000000u | flagIr1 | flagIr2 | flagIr3);
}

TEST_F(GteTest, DepthCueOfAVertexSaturatesIr0)
{
    struct Case {
        int16_t dqa;
        int32_t ir0;
        uint32_t flags;
    };
    for (const Case& c : {Case{0x100, 0x1000, 0}, Case{0x101, 0x1000, Gte::flagIr0}, Case{-1, 0, Gte::flagIr0}}) {
        gte.reset();
        camera(0, 0, 1000, 1000);
        gte.writeControl(27, uint32_t(int32_t(c.dqa)));
        EXPECT_EQ(gte.execute(command(RTPS)), c.flags) << c.dqa;
        EXPECT_EQ(data(8), c.ir0) << c.dqa;
    }
}

TEST_F(GteTest, NclipSignsTheWindingAndFlagsOverflow)
{
    gte.writeData(12, xy(0, 0));
    gte.writeData(13, xy(10, 0));
    gte.writeData(14, xy(0, 10));
    EXPECT_EQ(gte.execute(command(NCLIP)), 0u);
    EXPECT_EQ(data(24), 100);
    gte.writeData(13, xy(0, 10));
    gte.writeData(14, xy(10, 0));
    gte.execute(command(NCLIP));
    EXPECT_EQ(data(24), -100);

    gte.writeData(12, xy(32767, 0));
    gte.writeData(13, xy(0, 32767));
    gte.writeData(14, xy(-32768, -32768));
    EXPECT_EQ(gte.execute(command(NCLIP)), Gte::flagError | Gte::flagMac0Positive);
    EXPECT_EQ(gte.readData(24), uint32_t(3221094401ull));
}

TEST_F(GteTest, MvmvaVariants)
{
    camera(1, 2, 3, 0);
    gte.writeControl(0, uint32_t(0x1000 | 0x2000 << 16)); // RT11 1.0, RT12 2.0
    gte.writeControl(13, 10);
    gte.writeControl(14, 20);
    gte.writeControl(15, 30);
    vector(0, 0x100, 0x10, -0x20);
    vector(1, 0x7FFF, 1, 0);
    irs(0, 4, 5, 6);

    // RT · V0 + TR, shifted: (0x100 + 2·0x10 + 1·0x1000, ...)
    EXPECT_EQ(gte.execute(command(MVMVA, true, false, 0, 0, 0)), 0u);
    EXPECT_EQ(data(25), 0x120 + 1);
    EXPECT_EQ(data(26), 0x10 + 2);
    EXPECT_EQ(data(27), -0x20 + 3);

    // lm clamps the negative row to 0 and flags it.
    // IR3's saturation is no error.
    EXPECT_EQ(gte.execute(command(MVMVA, true, true, 0, 0, 3)), flagIr3);
    EXPECT_EQ(data(27), -0x20);
    EXPECT_EQ(data(11), 0);

    // The IR vector with the background colour.
    irs(0, 4, 5, 6);
    EXPECT_EQ(gte.execute(command(MVMVA, true, false, 0, 3, 1)), 0u);
    EXPECT_EQ(data(25), 10 + 4 + 5 * 2);
    EXPECT_EQ(data(26), 20 + 5);
    EXPECT_EQ(data(27), 30 + 6);
    // Unshifted, every row saturates its IR.
    irs(0, 4, 5, 6);
    EXPECT_EQ(gte.execute(command(MVMVA, false, false, 0, 3, 1)), Gte::flagError | flagIr1 | flagIr2 | flagIr3);
    EXPECT_EQ(data(25), 10 * 0x1000 + 4 * 0x1000 + 5 * 0x2000);
    EXPECT_EQ(data(9), 0x7FFF);

    // With the far colour the first column only raises flags.
    gte.writeControl(0, uint32_t(0x7FFF | 0x1000 << 16));
    EXPECT_EQ(gte.execute(command(MVMVA, true, false, 0, 1, 2)), Gte::flagError | flagIr1);
    EXPECT_EQ(data(25), 1);
    EXPECT_EQ(data(9), 1);
    // A far colour past the 44-bit range flags its row's MAC, and still drops out.
    gte.writeControl(21, 0x7FFFFFFF);
    EXPECT_EQ(gte.execute(command(MVMVA, true, false, 0, 1, 2)), Gte::flagError | flagMac1Positive | flagIr1);
    EXPECT_EQ(data(25), 1);

    // The fourth matrix: rows (-R·16, R·16, IR0), (RT13 ×3), (RT22 ×3).
    gte.writeData(6, colour(2, 0, 0, 0));
    gte.writeControl(1, 3); // RT13 = 3
    gte.writeControl(2, 5); // RT22 = 5
    irs(7, 0, 0, 0);
    vector(2, 1, 2, 3);
    gte.execute(command(MVMVA, false, false, 3, 2, 3));
    EXPECT_EQ(data(25), -32 + 64 + 21);
    EXPECT_EQ(data(26), 3 * 6);
    EXPECT_EQ(data(27), 5 * 6);
}

TEST_F(GteTest, SqrAndOp)
{
    irs(0, 3, -4, 0x1000);
    EXPECT_EQ(gte.execute(command(SQR, false)), flagIr3);
    EXPECT_EQ(data(25), 9);
    EXPECT_EQ(data(26), 16);
    EXPECT_EQ(data(27), 0x1000000);
    EXPECT_EQ(data(11), 0x7FFF);

    gte.writeControl(0, 1);
    gte.writeControl(2, 2);
    gte.writeControl(4, 3);
    irs(0, 4, 5, 6);
    EXPECT_EQ(gte.execute(command(OP, false, true)), Gte::flagError | flagIr1 | flagIr3);
    EXPECT_EQ(data(25), -3);
    EXPECT_EQ(data(26), 6);
    EXPECT_EQ(data(27), -3);
    EXPECT_EQ(data(9), 0);
    EXPECT_EQ(data(10), 6);
    EXPECT_EQ(data(11), 0);
}

TEST_F(GteTest, AverageZ)
{
    struct Case {
        uint32_t op;
        int16_t scale;
        uint16_t sz[4];
        int32_t mac0;
        uint32_t otz;
        uint32_t flags;
    };
    const Case cases[] = {
        {AVSZ3, 0x555, {9, 100, 200, 300}, 819000, 199, 0},
        {AVSZ4, 0x400, {100, 200, 300, 400}, 1024000, 250, 0},
        {AVSZ3,
         0x7FFF,
         {0, 0xFFFF, 0xFFFF, 0xFFFF},
         int32_t(uint32_t(uint64_t(3) * 0xFFFF * 0x7FFF)),
         0xFFFF,
         Gte::flagError | Gte::flagSz3Otz | Gte::flagMac0Positive},
        {AVSZ4, -0x1000, {0, 0, 0, 8}, -0x8000, 0, Gte::flagError | Gte::flagSz3Otz},
        {AVSZ4,
         -0x8000,
         {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
         0,
         0,
         Gte::flagError | Gte::flagSz3Otz | Gte::flagMac0Negative},
    };
    for (const Case& c : cases) {
        gte.writeControl(29, uint32_t(int32_t(c.scale)));
        gte.writeControl(30, uint32_t(int32_t(c.scale)));
        for (int i = 0; i < 4; ++i)
            gte.writeData(16 + i, c.sz[i]);
        EXPECT_EQ(gte.execute(command(c.op)), c.flags) << c.scale;
        if (c.mac0 != 0 || c.flags == 0) {
            EXPECT_EQ(data(24), c.mac0) << c.scale;
        }
        EXPECT_EQ(gte.readData(7), c.otz) << c.scale;
    }
}

TEST_F(GteTest, GeneralPurposeInterpolation)
{
    gte.writeData(6, colour(0, 0, 0, 0x2C));
    irs(0x1000, 0x100, 0x200, 0x300);
    EXPECT_EQ(gte.execute(command(GPF)), 0u);
    EXPECT_EQ(data(25), 0x100);
    EXPECT_EQ(gte.readData(22), colour(16, 32, 48, 0x2C));

    gte.writeData(25, 10);
    gte.writeData(26, 20);
    gte.writeData(27, 30);
    EXPECT_EQ(gte.execute(command(GPL)), 0u);
    EXPECT_EQ(data(25), 0x100 + 10);
    EXPECT_EQ(data(27), 0x300 + 30);
    EXPECT_EQ(gte.readData(21), colour(16, 32, 48, 0x2C));

    irs(0x1000, 0x7FFF, -0x10, 0);
    EXPECT_EQ(gte.execute(command(GPF)), flagR | flagG);
    EXPECT_EQ(gte.readData(22), colour(255, 0, 0, 0x2C));
}

TEST_F(GteTest, DepthCueTowardsTheFarColour)
{
    gte.writeControl(21, 2560);
    gte.writeControl(22, 1600);
    gte.writeControl(23, 800);
    gte.writeData(6, colour(100, 150, 200, 0x30));
    struct Case {
        int32_t ir0;
        uint32_t rgb2;
    };
    for (const Case& c : {Case{0, colour(100, 150, 200, 0x30)}, Case{0x1000, colour(160, 100, 50, 0x30)},
                          Case{0x800, colour(130, 125, 125, 0x30)}}) {
        irs(c.ir0, 0, 0, 0);
        EXPECT_EQ(gte.execute(command(DPCS)), 0u) << c.ir0;
        EXPECT_EQ(gte.readData(22), c.rgb2) << c.ir0;
    }

    irs(0, 0x100, 0x200, 0x300);
    EXPECT_EQ(gte.execute(command(INTPL)), 0u);
    EXPECT_EQ(gte.readData(22), colour(16, 32, 48, 0x30));

    irs(0, 0x1000, 0x800, 0x400);
    EXPECT_EQ(gte.execute(command(DCPL)), 0u);
    EXPECT_EQ(gte.readData(22), colour(100, 75, 50, 0x30));
}

TEST_F(GteTest, DpctWorksThroughTheColourFifo)
{
    gte.writeData(6, colour(0, 0, 0, 0x77));
    gte.writeData(20, colour(10, 20, 30, 1));
    gte.writeData(21, colour(40, 50, 60, 2));
    gte.writeData(22, colour(70, 80, 90, 3));
    irs(0, 0, 0, 0);
    EXPECT_EQ(gte.execute(command(DPCT)), 0u);
    EXPECT_EQ(gte.readData(20), colour(10, 20, 30, 0x77));
    EXPECT_EQ(gte.readData(21), colour(40, 50, 60, 0x77));
    EXPECT_EQ(gte.readData(22), colour(70, 80, 90, 0x77));
}

TEST_F(GteTest, NormalColourCommands)
{
    lighting(0xE00, 0x800, 0x400, 0x100, 0x200, 0x300);
    gte.writeData(6, colour(128, 128, 255, 0x22));
    vector(0, 0x1000, 0, 0);
    vector(1, 0, 0x1000, 0);
    vector(2, -0x1000, 0, 0);

    EXPECT_EQ(gte.execute(command(NCS)), 0u);
    EXPECT_EQ(gte.readData(22), colour(240, 160, 112, 0x22));

    // With the material: (0xF00·128, 0xA00·128, 0x700·255) >> 8.
    EXPECT_EQ(gte.execute(command(NCCS)), 0u);
    EXPECT_EQ(gte.readData(22), colour(120, 80, 111, 0x22));

    irs(0, 0, 0, 0);
    EXPECT_EQ(gte.execute(command(NCDS)), 0u);
    EXPECT_EQ(gte.readData(22), colour(120, 80, 111, 0x22));
    irs(0x1000, 0, 0, 0); // all the way to a black far colour
    gte.execute(command(NCDS));
    EXPECT_EQ(gte.readData(22), colour(0, 0, 0, 0x22));

    // Three normals: lit, unlit (background only), and facing away.
    // Colour saturation is no error.
    EXPECT_EQ(gte.execute(command(NCT)), flagR | flagG | flagB);
    EXPECT_EQ(gte.readData(20), colour(240, 160, 112, 0x22));
    EXPECT_EQ(gte.readData(21), colour(16, 32, 48, 0x22));
    EXPECT_EQ(gte.readData(22), colour(0, 0, 0, 0x22));
    EXPECT_EQ(gte.execute(command(NCT, true, true)), Gte::flagError | flagIr1);
    EXPECT_EQ(gte.readData(22), colour(16, 32, 48, 0x22));

    irs(0, 0, 0, 0);
    gte.execute(command(NCDT));
    EXPECT_EQ(gte.readData(20), colour(120, 80, 111, 0x22));
    EXPECT_EQ(gte.readData(21), colour(8, 16, 47, 0x22));
    gte.execute(command(NCCT, true, true));
    EXPECT_EQ(gte.readData(20), colour(120, 80, 111, 0x22));
    EXPECT_EQ(gte.readData(22), colour(8, 16, 47, 0x22));
}

TEST_F(GteTest, ColourColourAndDepthCuedColour)
{
    lighting(0xE00, 0x800, 0x400, 0x100, 0x200, 0x300);
    gte.writeData(6, colour(128, 128, 255, 0x22));
    irs(0, 0x1000, 0, 0);
    EXPECT_EQ(gte.execute(command(CC)), 0u);
    EXPECT_EQ(gte.readData(22), colour(120, 80, 111, 0x22));
    irs(0, 0x1000, 0, 0);
    EXPECT_EQ(gte.execute(command(CDP)), 0u);
    EXPECT_EQ(gte.readData(22), colour(120, 80, 111, 0x22));
}

TEST_F(GteTest, RegisterWidthsAndSpecialRegisters)
{
    gte.writeData(1, 0x12348000);
    EXPECT_EQ(gte.readData(1), 0xFFFF8000u);
    gte.writeData(7, 0xFFFF8000);
    EXPECT_EQ(gte.readData(7), 0x8000u);
    gte.writeData(16, 0x9000);
    EXPECT_EQ(gte.readData(16), 0x9000u);
    gte.writeData(9, 0x8000);
    EXPECT_EQ(gte.readData(9), 0xFFFF8000u);

    gte.writeControl(26, 0x8000);
    EXPECT_EQ(gte.readControl(26), 0xFFFF8000u);
    gte.writeControl(4, 0x12345678);
    EXPECT_EQ(gte.readControl(4), 0x5678u);

    gte.writeControl(31, 0xFFFFFFFF);
    EXPECT_EQ(gte.readControl(31), 0xFFFFF000u);
    gte.writeControl(31, 0x1000);
    EXPECT_EQ(gte.readControl(31), 0x1000u);

    gte.writeData(12, xy(1, 2));
    gte.writeData(13, xy(3, 4));
    gte.writeData(14, xy(5, 6));
    gte.writeData(15, xy(7, 8));
    EXPECT_EQ(gte.readData(12), xy(3, 4));
    EXPECT_EQ(gte.readData(14), xy(7, 8));
    EXPECT_EQ(gte.readData(15), xy(7, 8));

    gte.writeData(28, 0xFFFF7FFF);
    EXPECT_EQ(data(9), 0xF80);
    EXPECT_EQ(gte.readData(29), 0x7FFFu);
    irs(0, -5, 0x1000, 0x100);
    EXPECT_EQ(gte.readData(28), 0u | 31u << 5 | 2u << 10);
    gte.writeData(29, 0);
    EXPECT_EQ(gte.readData(29), 0u | 31u << 5 | 2u << 10);

    struct Lzc {
        uint32_t value, count;
    };
    for (const Lzc& c : {Lzc{0, 32}, Lzc{0xFFFFFFFF, 32}, Lzc{0x80000000, 1}, Lzc{1, 31}, Lzc{0xFFFF0000, 16}}) {
        gte.writeData(30, c.value);
        EXPECT_EQ(gte.readData(31), c.count) << std::hex << c.value;
    }
    gte.writeData(31, 3);
    EXPECT_EQ(gte.readData(30), 0xFFFF0000u);
    EXPECT_EQ(gte.readData(32), 0u);
}

TEST_F(GteTest, UndefinedOpcodesOnlyCount)
{
    irs(1, 2, 3, 4);
    gte.writeData(25, 9);
    EXPECT_EQ(gte.execute(command(0x02)), 0u);
    EXPECT_EQ(gte.execute(command(0x00)), 0u);
    EXPECT_EQ(data(9), 2);
    EXPECT_EQ(data(25), 9);
    EXPECT_EQ(gte.opcodeCounts[0x02], 1u);
    EXPECT_EQ(gte.opcodeCounts[0x00], 1u);
}

TEST_F(GteTest, ResetKeepsTheAttachmentsOnly)
{
    qv::GteFlagTally tally;
    QuietCapture stand;
    gte.capture = &stand;
    gte.flagTally = &tally;
    gte.writeData(30, 5);
    gte.writeControl(5, 7);
    gte.execute(command(SQR));
    gte.reset();
    EXPECT_EQ(gte.readData(31), 32u);
    EXPECT_EQ(gte.readData(30), 0u);
    EXPECT_EQ(gte.readControl(5), 0u);
    EXPECT_EQ(gte.opcodeCounts[SQR], 0u);
    EXPECT_EQ(gte.capture, &stand);
    EXPECT_EQ(gte.flagTally, &tally);
}

TEST_F(GteTest, FlagReadsAreTalliedBySite)
{
    qv::GteFlagTally tally;
    gte.flagTally = &tally;
    gte.commandSite = {0x80012340, 0x80010000};
    camera(0, 0, 0, 100);
    gte.execute(command(RTPS));
    gte.readControl(31);
    gte.readControl(31);
    const uint64_t key = uint64_t(0x80012340) << 32 | (Gte::flagError | Gte::flagDivide);
    ASSERT_EQ(tally.counts.size(), 1u);
    EXPECT_EQ(tally.counts[key], 2u);
}

TEST_F(GteTest, SqrRunFollowsALightMatrixMultiply)
{
    gte.execute(command(MVMVA, true, false, 1));
    EXPECT_EQ(gte.sqrRun, 1u);
    for (int i = 0; i < 9; ++i)
        gte.execute(command(SQR));
    EXPECT_EQ(gte.sqrRun, 8u);
    gte.execute(command(MVMVA, true, false, 0));
    EXPECT_EQ(gte.sqrRun, 0u);
    gte.execute(command(SQR));
    EXPECT_EQ(gte.sqrRun, 0u);
}

// CC is noted only after a light-matrix multiply, with the number of SQRs that followed
// it; the normal-colour commands are always noted, with 0.
TEST_F(GteTest, CcIsNotedWithTheSqrRunBeforeIt)
{
    const uint32_t lightMultiply = command(MVMVA, true, false, 1);
    struct Case {
        const char* name;
        std::vector<uint32_t> commands;
        std::vector<std::pair<uint8_t, uint8_t>> notes;
    };
    const Case cases[] = {
        {"CC alone", {command(CC)}, {}},
        {"CC after another multiply", {command(MVMVA, true, false, 0), command(CC)}, {}},
        {"CC right after the multiply", {lightMultiply, command(CC)}, {{CC, 0}}},
        {"two SQRs between", {lightMultiply, command(SQR), command(SQR), command(CC)}, {{CC, 2}}},
        {"nine SQRs between",
         {lightMultiply, command(SQR), command(SQR), command(SQR), command(SQR), command(SQR), command(SQR),
          command(SQR), command(SQR), command(SQR), command(CC)},
         {{CC, 7}}},
        {"a second CC", {lightMultiply, command(SQR), command(CC), command(CC)}, {{CC, 1}}},
        {"NCS after the multiply", {lightMultiply, command(NCS)}, {{NCS, 0}}},
    };
    for (const Case& c : cases) {
        gte.reset();
        LightNoteCapture capture;
        gte.capture = &capture;
        for (uint32_t word : c.commands)
            gte.execute(word);
        EXPECT_EQ(capture.notes, c.notes) << c.name;
        gte.capture = nullptr;
    }
}

TEST_F(GteTest, LightingSetupsAreTabled)
{
    lighting(0xE00, 0x800, 0x400, 1, 2, 3);
    gte.execute(command(NCDS));
    gte.execute(command(NCS));
    gte.execute(command(RTPS));
    ASSERT_EQ(gte.lightSetupRows, 1u);
    EXPECT_EQ(gte.lightSetups[0].count, 2u);
    EXPECT_EQ(gte.lightSetups[0].colour[0], 0xE00);
    EXPECT_EQ(gte.lightSetups[0].colour[1], 0x800);
    EXPECT_EQ(gte.lightSetups[0].background[2], 3);
    for (uint32_t i = 1; i <= Gte::maxLightSetups; ++i) {
        gte.writeData(6, colour(i, 0, 0, 0));
        gte.execute(command(CC));
    }
    EXPECT_EQ(gte.lightSetupRows, Gte::maxLightSetups);
    EXPECT_EQ(gte.lightSetupOverflow, 1u);
}

} // namespace
