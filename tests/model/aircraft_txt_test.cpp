#include "model/aircraft_description.h"
#include "model/memory_package.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct Read {
    bool ok = false;
    std::string reason;
    AircraftDescription d;
};

Read readText(const std::string& text)
{
    auto package = std::make_shared<test::MemoryPackage>("pk");
    package->put("aircraft.txt", text);
    Read read;
    read.ok = readAircraftTxt(read.d, package, &read.reason);
    return read;
}

const std::string kHead = "version 1\ngltf m.gltf\n";

std::vector<std::string> warningsOf(const std::string& body)
{
    Read read = readText(kHead + body);
    EXPECT_TRUE(read.ok) << read.reason;
    return read.d.warnings;
}

TEST(AircraftTxtTest, FileRefusals)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "pk/aircraft.txt names no version"},
        {"# only a comment\n", "pk/aircraft.txt names no version"},
        {"version 1\n", "pk/aircraft.txt names no gltf"},
        {"gltf a.gltf\nname x\n\n\nversion 2\nbogus\n", "aircraft.txt version 2; this reader reads 1"},
        {"Version 1\ngltf a.gltf\n", "pk/aircraft.txt names no version"},
        {"\xEF\xBB\xBFversion 1\ngltf a.gltf\n", "pk/aircraft.txt names no version"},
        {"version x\n", "aircraft.txt version 0; this reader reads 1"},
    };
    for (const Case& c : cases) {
        Read read = readText(c.text);
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_EQ(read.reason, c.reason) << c.text;
    }
    Read capital = readText("Version 1\ngltf a.gltf\n");
    ASSERT_EQ(capital.d.warnings.size(), 1u);
    EXPECT_EQ(capital.d.warnings[0], "aircraft.txt line 1: unknown directive 'Version', skipped");

    auto empty = std::make_shared<test::MemoryPackage>("pk");
    AircraftDescription d;
    std::string reason;
    EXPECT_FALSE(readAircraftTxt(d, empty, &reason));
    EXPECT_EQ(reason, "no aircraft.txt in pk");
}

TEST(AircraftTxtTest, DefaultsAndScalars)
{
    AircraftDescription fresh;
    EXPECT_EQ(fresh.lodCount, 4);
    EXPECT_FLOAT_EQ(fresh.lodThresholds[3], 0.015f);
    EXPECT_EQ(fresh.shadowLevel, -1);
    EXPECT_EQ(fresh.consoleLight.sunRow, -1);
    EXPECT_EQ(driveParameterIndex("Heat"), -1);
    EXPECT_EQ(driveParameterIndex(""), -1);
    EXPECT_EQ(driveParameterIndex("heat"), 2);

    Read read = readText("version 1\r\ngltf  model.glb \r\nname  My Plane  # the blue one\r\nlod 0.3 0.1\r\n"
                         "texel_density 0 decal 300\r\nshadow_level 8\r\ncolour_scale -1\r\norigin_m 1 2 3\r\n");
    ASSERT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(read.d.gltf, "model.glb");
    EXPECT_EQ(read.d.name, "My Plane");
    EXPECT_EQ(read.d.lodCount, 2);
    EXPECT_FLOAT_EQ(read.d.lodThresholds[1], 0.1f);
    EXPECT_FLOAT_EQ(read.d.lodThresholds[2], 0.05f);
    EXPECT_FLOAT_EQ(read.d.texelDensity, 512.0f);
    EXPECT_FLOAT_EQ(read.d.decalTexelDensity, 300.0f);
    EXPECT_EQ(read.d.shadowLevel, -1);
    EXPECT_FLOAT_EQ(read.d.colourScale, 1.0f);
    EXPECT_FLOAT_EQ(read.d.origin[2], 3.0f);
    EXPECT_EQ(read.d.folder, "pk");
    const std::vector<std::string> expected = {
        "aircraft.txt line 5: texel_density needs texels a metre",
        "aircraft.txt line 6: shadow_level needs a level, 0 to 7",
        "aircraft.txt line 7: colour_scale needs a positive number",
    };
    EXPECT_EQ(read.d.warnings, expected);
}

// Each line alone after the head, and the warnings it leaves.
TEST(AircraftTxtTest, LineWarnings)
{
    struct Case {
        const char* line;
        std::vector<std::string> warnings;
    };
    const std::string l = "aircraft.txt line 3: ";
    const Case cases[] = {
        {"lod 0.5 0.5", {l + "lod needs one to seven falling positive thresholds"}},
        {"lod 0.4 0", {l + "lod needs one to seven falling positive thresholds"}},
        {"lod 8 7 6 5 4 3 2 1", {l + "lod needs one to seven falling positive thresholds"}},
        {"texel_density 256 decal 0", {l + "texel_density: decal needs texels a metre"}},
        {"control flaps 0 1 open 2", {l + "control flaps: open 2.000000 is outside its range; held to it"}},
        {"control thr 1 0", {l + "control needs a name and LO <= HI"}},
        {"part flap range 10 0", {l + "part flap: range needs LO <= HI"}},
        {"control stick -1 1\ndrive aileron by stick rot 0:0 0:5",
         {"aircraft.txt line 4: drive aileron: the table's control values must rise"}},
        {"control throttle 0 1\ndrive nose_mat glow by throttle 0:0",
         {"aircraft.txt line 4: drive nose_mat: parameter 'glow' is not one this reader knows (emissive_strength, "
          "temperature, heat)"}},
        {"drive flap by nowhere rot 0:0 1:10", {"drive flap: no control named 'nowhere'"}},
        {"drive flap by c rot 1: 2:3", {l + "drive flap: '1:' is not T:V"}},
        {"control a 0 1\ncontrol b 0 1\nschedule a by b lag 1 -1 0:0",
         {"aircraft.txt line 5: schedule a: a falling lag of -1.000000"}},
        {"control a 0 1\ncontrol b 0 1\nschedule a by b lag 1 0:0 1:1", {}},
        {"control a 0 1\nschedule a by a 0:0", {"aircraft.txt line 4: schedule a follows itself"}},
        {"control a 0 1\ncontrol b 0 1\nschedule a by b 0:0\nschedule a by b 0:1",
         {"aircraft.txt line 6: schedule a: a second schedule for one target"}},
        {"preset parked", {l + "preset parked sets nothing"}},
        {"palettes 1f 2G 3", {l + "palettes: 2G is not a hexadecimal number"}},
        {"livery red r.png\nlivery_palettes red 1f zz 2a",
         {"aircraft.txt line 4: livery_palettes red: zz is not a hexadecimal hash"}},
        {"livery_select red a", {l + "livery_select red: no livery of that name before it"}},
        {"control t 0 1\nnozzle n 0 0 0 1 gutters 65", {"aircraft.txt line 4: nozzle n: gutters needs a count, 0..64"}},
        {"nozzle n 0 0 0 1 kelvin 288", {l + "nozzle n: kelvin needs the gas's temperature at maximum dry"}},
        {"nozzle n 0 0 0 1 rings 1 2 3", {l + "nozzle n: rings takes up to two radii in metres"}},
        {"motor m 0 0 0 1 flame 1 1 1 1", {l + "motor m: no control lights it (by CONTROL)"}},
        {"motor m 0 0 0 1 by t console 1 1 1 0:0 1:0 2:0 3:0 4:0 5:0 6:0 7:0 8:0",
         {l + "motor m: console's table holds up to 8 rising times"}},
        {"console_light lights 1 0 0 0 1 0 0 0 1 back 1 1 1",
         {l + "console_light needs lights (nine numbers), colours (nine) and back (three), `sun` a row 0 to 2 and "
              "`power` 1 to 128"}},
        {"lamp a node n at 0 0 0 axis 0 1 0 up 0 1 0 size 1 1 table t reach 5 by c 0:1",
         {l + "lamp a: its up runs along its axis"}},
        {"compare c x.gltf units_per_metre 2 shiny", {l + "compare c: unknown word 'shiny'"}},
        {"decal_layer", {l + "decal_layer needs a material name"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(warningsOf(c.line), c.warnings) << c.line;
}

TEST(AircraftTxtTest, Records)
{
    Read read = readText(kHead +
                         "control speed 0 100 rest 5\n"
                         "part rudder morph rudder_open\n"
                         "part wing range -30 30 morph w\n"
                         "part wheel drive spin by speed\n"
                         "drive nose_mat heat by speed 0:0 1:1\n"
                         "drive prop by speed rot axis 0 0 2 0:0 100:360\n"
                         "schedule gear by speed lag 2 rate 0.5 0:0 1:1\n"
                         "control gear 0 1\n"
                         "livery red paint/red.PNG\nlivery blue paint/blue\nlivery green paint/g.jpg\n"
                         "lamp a node n at 1 2 3 axis 0 0 2 up 0 1 1 size 1 2 table t.txt reach 5 by speed :2 1:\n"
                         "nozzle n 0 0 0 1 kelvin 288.5 exit speed 0:1 1:2 depth 0.5\n"
                         "motor m 0 0 0 1 by speed console 300 -5 128 0:1 1:0\n"
                         "palettes 1f 2G 3\n");
    ASSERT_TRUE(read.ok) << read.reason;
    const AircraftDescription& d = read.d;
    ASSERT_EQ(d.parts.size(), 3u);
    EXPECT_FLOAT_EQ(d.parts[0].hi, 1.0f);
    EXPECT_FLOAT_EQ(d.parts[1].lo, 0.0f);
    EXPECT_EQ(d.parts[2].drive, "spin by speed");
    ASSERT_EQ(d.drives.size(), 2u);
    EXPECT_EQ(d.drives[0].kind, AircraftDescription::Parameter);
    EXPECT_FLOAT_EQ(d.drives[1].axis[2], 1.0f);
    ASSERT_EQ(d.schedules.size(), 1u);
    EXPECT_FLOAT_EQ(d.schedules[0].lag, 2.0f);
    EXPECT_FLOAT_EQ(d.schedules[0].fallingLag, 2.0f);
    EXPECT_FLOAT_EQ(d.schedules[0].rate, 0.5f);
    ASSERT_EQ(d.liveries.size(), 3u);
    EXPECT_FALSE(d.liveries[0].isFolder);
    EXPECT_TRUE(d.liveries[1].isFolder);
    EXPECT_TRUE(d.liveries[2].isFolder);
    ASSERT_EQ(d.lamps.size(), 1u);
    EXPECT_EQ(d.lamps[0].inputs, (std::vector<float>{0, 1}));
    EXPECT_EQ(d.lamps[0].candelas, (std::vector<float>{2, 0}));
    EXPECT_FLOAT_EQ(d.lamps[0].up[1], 1.0f);
    ASSERT_EQ(d.nozzles.size(), 1u);
    EXPECT_FLOAT_EQ(d.nozzles[0].kelvin, 288.5f);
    EXPECT_EQ(d.nozzles[0].exitOutputs, (std::vector<float>{1, 2}));
    ASSERT_EQ(d.motors.size(), 1u);
    EXPECT_FLOAT_EQ(d.motors[0].consoleColour[0], 1.0f);
    EXPECT_FLOAT_EQ(d.motors[0].consoleColour[1], 0.0f);
    EXPECT_FLOAT_EQ(d.motors[0].consoleColour[2], 128.0f / 255.0f);
    EXPECT_EQ(d.motors[0].consoleCount, 2);
    EXPECT_EQ(d.palettes, (std::vector<uint64_t>{0x1f}));
    EXPECT_EQ(d.controls[0].rest, 5.0f);

    AircraftDescription copy;
    {
        AircraftDescription original = d;
        copy = original;
    }
    EXPECT_EQ(copy.parts[2].drive, "spin by speed");
    EXPECT_EQ(copy.liveries[0].path, "paint/red.PNG");
}

TEST(AircraftTxtTest, ParseNonNegative)
{
    float out = 7.0f;
    EXPECT_TRUE(parseNonNegative("", out));
    EXPECT_EQ(out, 0.0f);
    EXPECT_TRUE(parseNonNegative("2.5", out));
    EXPECT_FALSE(parseNonNegative("-1", out));
    EXPECT_EQ(out, -1.0f);
    EXPECT_FALSE(parseNonNegative("3x", out));
}

} // namespace
} // namespace qv
