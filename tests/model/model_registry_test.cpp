#include "model/model_registry.h"

#include "core/scene_parts.h"
#include "model/registry_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv {
namespace {

TEST(ModelRegistryTest, ReadsIncludesEntriesAndTheirNotes)
{
    test::TempFolder folder;
    const std::filesystem::path top = folder.root() / "models.txt";
    test::writeText(top, "# the title's models\n"
                         "axes +x -z +y\n"
                         "\n"
                         "include parts/stores.txt\n"
                         "model plane key=0x1A2B extra words\n"
                         "  package modern planes/jet\n"
                         "  package modern planes/jet_b\n"
                         "  package advanced -\n"
                         "  bind flap airspeed 0:1 100:0 x gearlever 0:0 1:1\n"
                         "  bind throttle power 0:0 x\n"
                         "  still gear 0.5\n"
                         "  drops smoke Object_Glow sparks\n"
                         "  launch 0 near 0\n"
                         "  flight 30 life 4 life 6 accel 2\n"
                         "  wobble 3\n"
                         "model kite key=1a2b\n"
                         "package modern x\n"
                         "include late.txt\n"
                         "axes +x +y +z\n"
                         "model plane key=1A2B\n"
                         "  station 7 Pylon tank\n");
    test::writeText(folder.root() / "parts/stores.txt", "model tank key=77\n"
                                                        "package modern ../stores/tank\n"
                                                        "station 1 Fin plane\n"
                                                        "station 2 Tip glider\n"
                                                        "launch 2 near 0\n");

    ModelRegistry registry;
    ASSERT_TRUE(registry.load(top.string()));
    EXPECT_TRUE(registry.loaded);
    EXPECT_EQ(registry.path, top.string());
    const std::string stores = (folder.root() / "parts/stores.txt").generic_string();
    const std::string t = top.string();
    const std::vector<std::string> notes = {
        stores + ":5: launch SECONDS near METRES",
        t + ":10: bind throttle: x needs a channel",
        t + ":12: drops: sparks is not an object effect class",
        t + ":15: unknown directive wobble",
        t + ":16: model kite: key=1a2b is plane's, and a second entry of a key is never drawn",
        t + ":17: package outside a model entry",
        t + ":18: include is the file's: before its first model",
        t + ":19: axes is the file's: before the first model",
        t + ": tank: station 2 names no entry glider",
    };
    EXPECT_EQ(registry.notes, notes);

    EXPECT_TRUE(registry.axes.given);
    EXPECT_EQ((std::vector<int32_t>(registry.axes.axis, registry.axes.axis + 3)), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ((std::vector<float>(registry.axes.sign, registry.axes.sign + 3)), (std::vector<float>{1, -1, 1}));

    ASSERT_EQ(registry.entries.size(), 2u);
    const ModelRegistry::Entry& tank = registry.entries[0];
    EXPECT_EQ(tank.name, "tank");
    EXPECT_EQ(tank.key, 0x77u);
    EXPECT_EQ(tank.modernPackage, (folder.root() / "stores/tank").generic_string());
    ASSERT_EQ(tank.stations.size(), 2u);
    EXPECT_EQ(tank.stations[0].index, 1);
    EXPECT_EQ(tank.stations[0].node, "Fin");
    EXPECT_EQ(tank.stations[0].entry, "plane");

    const ModelRegistry::Entry& plane = registry.entries[1];
    EXPECT_EQ(plane.key, 0x1A2Bu);
    EXPECT_EQ(plane.modernPackage, (folder.root() / "planes/jet").generic_string());
    EXPECT_EQ(plane.moreModernPackages, (std::vector<std::string>{(folder.root() / "planes/jet_b").generic_string()}));
    EXPECT_TRUE(plane.advancedPackage.empty());
    ASSERT_EQ(plane.binds.size(), 1u);
    const ModelRegistry::Bind& flap = plane.binds[0];
    ASSERT_EQ(flap.channels.size(), 2u);
    EXPECT_EQ(flap.channels[1].combine, ModelRegistry::Times);
    EXPECT_EQ(flap.channels[1].channel, "gearlever");
    EXPECT_EQ(flap.channels[0].points, (std::vector<float>{0, 100}));
    ASSERT_EQ(plane.stills.size(), 1u);
    EXPECT_FLOAT_EQ(plane.stills[0].value, 0.5f);
    EXPECT_EQ(plane.dropNames, (std::vector<std::string>{"smoke", "Object_Glow"}));
    EXPECT_EQ(plane.dropMask, (1u << 13) | (1u << 12));
    EXPECT_FLOAT_EQ(plane.flight.speedMps, 30);
    EXPECT_FLOAT_EQ(plane.flight.accelMps2, 2);
    EXPECT_FLOAT_EQ(plane.flight.lifeSeconds, 6);
    // The reopened entry took the station of its second model line.
    ASSERT_EQ(plane.stations.size(), 1u);
    EXPECT_EQ(plane.stations[0].node, "Pylon");

    // A bind over the title's values: the first channel's table times the second's.
    float value = -1;
    ASSERT_TRUE(flap.evaluate({test::named("airspeed", 25), test::named("gearlever", 0.5f)}, value));
    EXPECT_FLOAT_EQ(value, 0.75f * 0.5f);
    value = -1;
    EXPECT_FALSE(flap.evaluate({test::named("airspeed", 25)}, value));
    EXPECT_EQ(value, -1);

    // The drops as the placement sorts them by the effect their parts show: smoke the
    // smoke's, the glow the glows'; an entry with no drops has none of either.
    EXPECT_EQ(partsOfEffect(plane.dropMask, ObjectEffect::smoke), 1u << 13);
    EXPECT_EQ(partsOfEffect(plane.dropMask, ObjectEffect::glows), 1u << 12);
    EXPECT_EQ(partsOfEffect(plane.dropMask, ObjectEffect::exhaustsAndFlames), 0u);
    EXPECT_EQ(partsOfEffect(tank.dropMask, ObjectEffect::glows), 0u);
}

TEST(ModelRegistryTest, EachFaultOfALineIsANote)
{
    struct Case {
        const char* lines;
        std::vector<std::string> notes; // after "<file>:"
    };
    const std::vector<Case> cases = {
        {"model jet key=1a2b\nmodel jet key=1a2b", {}},
        {"model jet key=0", {"1: model jet: key= needs a hexadecimal number"}},
        {"model jet key=12g4\npackage modern x",
         {"1: model jet: key= needs a hexadecimal number", "2: package outside a model entry"}},
        {"model jet key=", {"1: model jet: key= needs a hexadecimal number"}},
        {"model jet key=11112222333344445", {"1: model jet: key= needs a hexadecimal number"}},
        {"model jet 1a2b", {"1: model NAME key=HEX"}},
        {"model jet", {"1: model NAME key=HEX"}},
        {"model jet key=1\npackage modern", {"2: package STYLE FOLDER"}},
        {"model jet key=1\npackage classic x", {"2: package: the style is modern or advanced, not classic"}},
        {"model jet key=1\npackage modern -", {}},
        {"model jet key=1\nstation one Fin x\nstation 1 Fin",
         {"2: station INDEX NODE ENTRY", "3: station INDEX NODE ENTRY"}},
        {"model jet key=1\nlaunch 0 near 0\nlaunch 2 near 0\nlaunch 2 far 5\nlaunch -1 near 5",
         {"3: launch SECONDS near METRES", "4: launch SECONDS near METRES", "5: launch SECONDS near METRES"}},
        {"model jet key=1\nflight 30 accel\nflight 0\nflight 30 spin 2\nflight 30 life -1",
         {"2: flight SPEED_MPS [accel M_S2] [ignite SECONDS] [life SECONDS]",
          "3: flight SPEED_MPS [accel M_S2] [ignite SECONDS] [life SECONDS]",
          "4: flight SPEED_MPS [accel M_S2] [ignite SECONDS] [life SECONDS]",
          "5: flight SPEED_MPS [accel M_S2] [ignite SECONDS] [life SECONDS]"}},
        {"model jet key=1\ndrops", {}},
        {"model jet key=1\nstill flap\nstill flap x\nstill flap -2.5", {"2: still CONTROL V", "3: still CONTROL V"}},
        {"model jet key=1\nbind flap speed", {"2: bind CONTROL CHANNEL T:V ..."}},
        {"model jet key=1\nbind flap speed 0:0 1", {"2: bind flap: not a T:V pair: 1"}},
        {"model jet key=1\nbind flap speed 0:0 1:x", {"2: bind flap: not a T:V pair: 1:x"}},
        {"model jet key=1\nbind flap speed 1:0 0:1", {"2: bind flap: the table's points must rise"}},
        {"model jet key=1\nbind flap speed 0:0 0:1", {}},
        {"model jet key=1\nbind flap speed max life 0:1", {"2: bind flap: a channel with no table before max"}},
        {"model jet key=1\nbind flap speed 0:0 min life", {"2: bind flap: life has no table"}},
        {"axes x y z", {"1: axes: x is not one of +x -x +y -y +z -z"}},
        {"axes +x +x +z", {"1: axes: each glTF axis once - +x is named twice"}},
        {"axes +x +y -z",
         {"1: axes: a mirror (determinant -1): both frames are right-handed, so the model would be drawn reflected"}},
        {"axes +x +y", {"1: axes X Y Z"}},
        {"axes +X -Y -Z\naxes +x +y +z", {"2: axes: said twice"}},
        {"include", {"1: include FILE"}},
        {"include missing.txt", {"1: include missing.txt: cannot open {folder}/missing.txt"}},
        {"  # a comment\n\npackage modern x", {"3: package outside a model entry"}},
    };
    test::TempFolder folder;
    const std::filesystem::path path = folder.root() / "r.txt";
    for (const Case& c : cases) {
        test::writeText(path, c.lines);
        ModelRegistry registry;
        ASSERT_TRUE(registry.load(path.string()));
        std::vector<std::string> expected;
        for (std::string note : c.notes) {
            const size_t brace = note.find("{folder}");
            if (brace != std::string::npos)
                note.replace(brace, 8, folder.root().generic_string());
            expected.push_back(path.string() + ":" + note);
        }
        EXPECT_EQ(registry.notes, expected) << c.lines;
    }
}

TEST(ModelRegistryTest, AxesAreReadAsARotation)
{
    struct Case {
        std::array<std::string, 3> words;
        bool taken;
        std::array<int32_t, 3> axis;
        std::array<float, 3> sign;
    };
    const std::vector<Case> cases = {
        {{"+x", "-y", "-z"}, true, {0, 1, 2}, {1, -1, -1}},
        {{"+y", "+z", "+x"}, true, {1, 2, 0}, {1, 1, 1}},
        {{"-z", "+Y", "+x"}, true, {2, 1, 0}, {-1, 1, 1}},
        {{"+x", "+y", "-z"}, false, {}, {}},
        {{"+z", "+y", "+x"}, false, {}, {}},
        {{"+x", "+y", "+w"}, false, {}, {}},
    };
    for (const Case& c : cases) {
        ModelRegistry::Axes axes;
        std::string reason;
        EXPECT_EQ(parseRegistryAxes(c.words.data(), axes, reason), c.taken) << c.words[0] << c.words[1] << c.words[2];
        EXPECT_EQ(axes.given, c.taken);
        if (!c.taken)
            continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(axes.axis[i], c.axis[size_t(i)]);
            EXPECT_EQ(axes.sign[i], c.sign[size_t(i)]);
        }
    }
}

TEST(ModelRegistryTest, IncludesStopFourFilesDeepAndAMissingFileIsOneNote)
{
    test::TempFolder folder;
    const std::filesystem::path path = folder.root() / "self.txt";
    test::writeText(path, "include self.txt\n");
    ModelRegistry registry;
    ASSERT_TRUE(registry.load(path.string()));
    const std::string joined = path.generic_string();
    EXPECT_EQ(registry.notes, (std::vector<std::string>{joined + ":1: include self.txt: more than 4 files deep "
                                                                 "(a file that includes itself?)"}));

    ModelRegistry missing;
    EXPECT_FALSE(missing.load((folder.root() / "none.txt").string()));
    EXPECT_FALSE(missing.loaded);
    EXPECT_EQ(missing.notes, (std::vector<std::string>{(folder.root() / "none.txt").string() + ": cannot open"}));

    // What stands in for the file is said, not taken for a missing one.
    std::filesystem::create_directory(folder.root() / "a_folder.txt");
    ModelRegistry standIn;
    EXPECT_FALSE(standIn.load((folder.root() / "a_folder.txt").string()));
    EXPECT_EQ(standIn.notes,
              (std::vector<std::string>{(folder.root() / "a_folder.txt").string() + " is a folder, not a file"}));
}

} // namespace
} // namespace qv
