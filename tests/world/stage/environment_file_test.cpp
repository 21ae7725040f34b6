#include "temp_folder.h"
#include "world/stage/environment_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace qv {
namespace {

const char* kPath = "stages/a/environment.txt";

bool parse(const std::string& text, StageEnvironment& env, std::string& reason)
{
    return parseEnvironmentText(env, kPath, text, reason);
}

TEST(StageEnvironmentTest, DefaultsMatchTheKeyTable)
{
    StageEnvironment env;
    ASSERT_EQ(StageEnvironment::keys().size(), 47u);
    for (const auto& key : StageEnvironment::keys())
        EXPECT_EQ(*key.slot(env), key.fallback) << key.name;
    EXPECT_FALSE(env.present);
    EXPECT_EQ(env.sunElevation, -1000.0f);
    EXPECT_EQ(env.hash, 0u);
    EXPECT_EQ(env.medium.planetRadius, 6360000.0f);
    for (float zero : {env.surfaceGain, env.displayCurve, env.meteringWorld, env.whiteBalance, env.luminanceUnit})
        EXPECT_EQ(zero, 0.0f);
    std::string note;
    env.firstOutOfRange(note);
    EXPECT_EQ(note, "");
}

TEST(StageEnvironmentTest, ApplyKeyTakesOnlyExactKeysWithinRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* key;
        float value;
        bool accepted;
    } cases[] = {
        {"mie_asymmetry", -0.9f, true},
        {"mie_asymmetry", 0.95f, true},
        {"mie_asymmetry", -0.91f, false},
        {"mie_asymmetry", 0.96f, false},
        {"rayleigh_height_m", 99.0f, false},
        {"rayleigh_height_m", 100.0f, true},
        {"Gamma", 2.0f, false},
        {"gamma", 2.0f, true},
        {"luminance_unit_cdm2", 1e7f, true},
        {"white_balance", -100.0f, true},
        {"no_such_key", 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        StageEnvironment env;
        StageEnvironment before = env;
        bool accepted = false;
        env.applyKey(c.key, c.value, accepted);
        EXPECT_EQ(accepted, c.accepted);
        env.updateDigest();
        before.updateDigest();
        EXPECT_EQ(env.hash != before.hash, c.accepted && c.value != 0.76f);
    }
    for (const auto& key : StageEnvironment::keys()) {
        for (float bad : {inf, -inf, nan}) {
            StageEnvironment env;
            bool accepted = false;
            env.applyKey(key.name, bad, accepted);
            EXPECT_FALSE(accepted) << key.name;
            EXPECT_EQ(*key.slot(env), key.fallback) << key.name;
        }
    }
}

TEST(StageEnvironmentTest, RefusedValueKeepsThePreviousOne)
{
    StageEnvironment env;
    bool accepted = false;
    env.applyKey("mie_asymmetry", 0.5f, accepted);
    accepted = false;
    env.applyKey("mie_asymmetry", 0.96f, accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(env.medium.mieAsymmetry, 0.5f);
}

TEST(EnvironmentFileTest, WrittenThenReadKeepsValuesAndDigest)
{
    StageEnvironment env;
    int i = 0;
    for (const auto& key : StageEnvironment::keys()) {
        // A value inside each range that is not round, so nine digits are put to work.
        *key.slot(env) = key.low + (key.high - key.low) * (0.1234567f + 0.0131f * float(i++));
    }
    env.sunElevation = 12.3456789f;
    env.updateDigest();
    std::string note;
    env.firstOutOfRange(note);
    ASSERT_EQ(note, "");

    test::TempFolder folder;
    const std::string path = folder.write("environment.txt", environmentFileText(env));
    StageEnvironment back;
    std::string reason;
    ASSERT_TRUE(readEnvironmentTxt(back, path, reason)) << reason;
    EXPECT_TRUE(back.present);
    for (const auto& key : StageEnvironment::keys())
        EXPECT_EQ(*key.slot(back), *key.slot(env)) << key.name;
    EXPECT_EQ(back.sunElevation, env.sunElevation);
    EXPECT_EQ(back.hash, env.hash);
    EXPECT_NE(back.hash, 0u);
}

TEST(EnvironmentFileTest, WriterLinesInTableOrder)
{
    StageEnvironment env;
    const std::string text = environmentFileText(env);
    EXPECT_EQ(text.rfind("# Stage art and prepared atmospheric seed. Palette and sun direction are in stage.txt.\n"
                         "version 2\nreference_altitude_m 0\nrayleigh_scale 1\n",
                         0),
              0u);
    EXPECT_NE(text.find("\nmie_asymmetry 0.75999999\n"), std::string::npos);
    EXPECT_NE(text.find("\nluminance_unit_cdm2 0\n"), std::string::npos);
    EXPECT_EQ(text.find("sun_elevation"), std::string::npos);
    env.sunElevation = 90.0f;
    EXPECT_NE(environmentFileText(env).find("\nsun_elevation 90\n"), std::string::npos);
}

TEST(EnvironmentFileTest, DigestIgnoresCommentsAndOrderButNotTheSun)
{
    const std::string a = "version 2\ngamma 2.4\nexposure 3 # brighter\n";
    const std::string b = "# reordered\nexposure 3\n\nversion 2\ngamma 2.4\n";
    StageEnvironment ea, eb, ec;
    std::string reason;
    ASSERT_TRUE(parse(a, ea, reason)) << reason;
    ASSERT_TRUE(parse(b, eb, reason)) << reason;
    ASSERT_TRUE(parse(a + "sun_elevation 10\n", ec, reason)) << reason;
    EXPECT_EQ(ea.hash, eb.hash);
    EXPECT_NE(ea.hash, ec.hash);
    EXPECT_EQ(ec.sunElevation, 10.0f);
}

TEST(EnvironmentFileTest, GoodFiles)
{
    struct Case {
        const char* text;
        const char* key;
        float value;
    } cases[] = {
        {"version 2\n", "exposure", 1.0f},
        {"version 2\r\ngamma 2.2#glued note\r\n", "gamma", 2.2f},
        {"gamma 1.5\nversion 2\ngamma 2.5\n", "gamma", 2.5f},
        {"version 2\nsun_elevation 90\n", nullptr, 90.0f},
        {"version 2\nsun_elevation -90\n", nullptr, -90.0f},
        {"  version   2  \n\texposure\t0.01\n", "exposure", 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StageEnvironment env;
        std::string reason;
        ASSERT_TRUE(parse(c.text, env, reason)) << reason;
        EXPECT_TRUE(env.present);
        if (!c.key) {
            EXPECT_EQ(env.sunElevation, c.value);
            continue;
        }
        bool found = false;
        for (const auto& key : StageEnvironment::keys()) {
            if (std::string(key.name) == c.key) {
                EXPECT_EQ(*key.slot(env), c.value);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST(EnvironmentFileTest, BadFilesStopWithTheirSentence)
{
    const std::string p = kPath;
    const std::string versionOne =
        p + ": version 1, from before 2026-09-27: its surface_gain has no 1/pi in it and its mist is a layer on "
            "surfaces, not part of the medium, and neither converts without the art that chose them - prepare the "
            "stage again (environment-seed), or carry its values across by hand and write version 2";
    struct Case {
        const char* text;
        std::string reason;
    } cases[] = {
        {"version 2\nexposure 0.005\n", p + ":2: invalid environment directive exposure"},
        {"version 2\nexposure 1 2\n", p + ":2: invalid environment directive exposure"},
        {"version 2\nExposure 1\n", p + ":2: invalid environment directive Exposure"},
        {"version 2\nexposure\n", p + ":2: invalid environment directive exposure"},
        {"version 2\nexposure bright\n", p + ":2: invalid environment directive exposure"},
        {"version 2\n\n# note\nsun_elevation 91\n", p + ":4: invalid environment directive sun_elevation"},
        {"version 2\ngamma nan\n", p + ":2: invalid environment directive gamma"},
        {"version 2\ngamma 1e400\n", p + ":2: invalid environment directive gamma"},
        {"version 3\n", p + ":1: invalid environment directive version"},
        {"version\n", p + ":1: invalid environment directive version"},
        {"version 2 2\n", p + ":1: invalid environment directive version"},
        {"gamma 2\nexposure 2\nversion 1\n", versionOne},
        {"gamma 2\nexposure 2\n", p + ": missing version 2"},
        {"", p + ": missing version 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StageEnvironment env;
        env.exposure = 7.0f;
        std::string reason;
        EXPECT_FALSE(parse(c.text, env, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_FALSE(env.present);
        EXPECT_EQ(env.exposure, 1.0f);
    }
}

TEST(EnvironmentFileTest, MissingFileReadsAsDefaultsAndUnreadableFails)
{
    test::TempFolder folder;
    StageEnvironment env;
    env.exposure = 5.0f;
    std::string reason;
    EXPECT_TRUE(readEnvironmentTxt(env, folder / "environment.txt", reason));
    EXPECT_FALSE(env.present);
    EXPECT_EQ(env.exposure, 1.0f);
    // A folder where the file should be exists but cannot be read as one.
    std::filesystem::create_directories(folder.root() / "environment.txt");
    EXPECT_FALSE(readEnvironmentTxt(env, folder / "environment.txt", reason));
    EXPECT_EQ(reason, "cannot read " + folder / "environment.txt");
    // So does a file past a mebibyte, whatever it begins with.
    test::TempFolder large("large");
    large.write("environment.txt", "version 2\n");
    std::filesystem::resize_file(large.root() / "environment.txt", (1u << 20) + 1);
    reason.clear();
    EXPECT_FALSE(readEnvironmentTxt(env, large / "environment.txt", reason));
    EXPECT_EQ(reason, "cannot read " + large / "environment.txt");
    EXPECT_EQ(env.exposure, 1.0f);
}

} // namespace
} // namespace qv
