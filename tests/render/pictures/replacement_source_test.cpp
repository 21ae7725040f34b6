#include "console/gpu.h"
#include "core/title_module.h"
#include "fixture_files.h"
#include "render/pictures/console_texture_cache.h"
#include "render/pictures/replacement_source.h"
#include "temp_folder.h"
#include "world/render_settings/renderer_options.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

class PackTitle final : public TitleModule {
public:
    explicit PackTitle(std::string pack) : pack_(std::move(pack)) {}
    std::string texturePackFolder() const override { return pack_; }

private:
    std::string pack_;
};

RendererOptions modernTextures()
{
    RendererOptions options;
    options.modernTextures = true;
    return options;
}

TextureImage consoleTexels(uint32_t width, uint32_t height)
{
    TextureImage texels;
    texels.width = width;
    texels.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        texels.pixels.push_back((i % 3 == 0 ? 0x00000000u : 0x80000000u) | 0x000102u * (i & 0x7F));
    return texels;
}

// A source over a store whose one picture is already decoded, so each case sees its size.
struct PackedSource {
    PackedSource(uint32_t width, uint32_t height)
    {
        source.options = &options;
        source.titleTextures = true;
        source.largestSide = 16384;
        source.asked = true;
        source.store.path = "pack";
        auto image = std::make_unique<ReplacementImage>();
        image->width = width;
        image->height = height;
        image->pixels.assign(size_t(width) * height, 0xFFABCDEFu);
        source.store.textures[key] = ReplacementStore::Entry{"p.png", std::move(image), false, {}};
    }
    RendererOptions options = modernTextures();
    ReplacementSource source;
    ReplacementKey key{0x77, 0x1, 4};
};

TEST(ReplacementSourceTest, ScaleAndRefusalRules)
{
    struct Case {
        uint32_t consoleWidth, consoleHeight, width, height;
        uint32_t scale; // 0: refused
        std::string reason;
    };
    const Case cases[] = {
        {4, 4, 8, 8, 2, ""},
        {4, 4, 10, 10, 0, "not a whole multiple of it"},
        {4, 4, 8, 12, 0, "not a whole multiple of it"},
        {4, 4, 2, 2, 0, "not a whole multiple of it"},
        {4, 4, 68, 68, 0, "17x it, past the 16x a pack's image may be"},
        {1024, 1, 16384, 16, 16, ""},
        {1025, 1, 16400, 16, 0, "past the backend's largest texture side, 16384"},
    };
    for (const Case& c : cases) {
        PackedSource packed(c.width, c.height);
        const TextureImage console = consoleTexels(c.consoleWidth, c.consoleHeight);
        uint32_t madeScale = 0;
        std::vector<uint32_t> madePixels;
        bool made = false;
        const PackTexture how = packed.source.createPackTexture(
            packed.key, console,
            [&](const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t scale) {
                madeScale = scale;
                madePixels.assign(pixels, pixels + size_t(width) * height);
                return true;
            },
            made);
        EXPECT_TRUE(made);
        EXPECT_EQ(how, c.scale ? PackTexture::FromPack : PackTexture::FromConsole) << c.width;
        EXPECT_EQ(madeScale, c.scale ? c.scale : 1u) << c.width;
        EXPECT_EQ(packed.source.taken, c.scale ? 1u : 0u);
        EXPECT_EQ(packed.source.refused, c.scale ? 0u : 1u);
        // The store lets its picture go once the texture is made.
        EXPECT_EQ(packed.source.store.textures.at(packed.key).image, nullptr);
        if (c.scale) {
            // The picture's colour with the console texel's alpha: transparent stays transparent.
            for (size_t i = 0; i < madePixels.size(); i += 97) {
                const uint32_t r = uint32_t(i / c.width), col = uint32_t(i % c.width);
                const uint32_t consolePixel = console.pixels[(r / c.scale) * c.consoleWidth + col / c.scale];
                EXPECT_EQ(madePixels[i], (consolePixel & 0xFF000000u) | 0x00ABCDEFu);
            }
            EXPECT_EQ(packed.source.reason, "");
        } else {
            char head[160];
            std::snprintf(head, sizeof head,
                          "an image of %ux%u for a texture of %ux%u (tex 0000000000000077) refused: ", c.width,
                          c.height, c.consoleWidth, c.consoleHeight);
            EXPECT_EQ(packed.source.reason, head + c.reason);
        }
    }
}

TEST(ReplacementSourceTest, DeviceRefusalAndTheFirstReasonStays)
{
    PackedSource packed(8, 8);
    bool made = false;
    int calls = 0;
    const auto refusePack = [&](const uint32_t*, uint32_t, uint32_t, uint32_t scale) {
        ++calls;
        return scale == 1;
    };
    EXPECT_EQ(packed.source.createPackTexture(packed.key, consoleTexels(4, 4), refusePack, made),
              PackTexture::FromConsole);
    EXPECT_TRUE(made);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(packed.source.deviceRefused, 1u);
    const std::string first = packed.source.reason;
    EXPECT_NE(first.find("refused: the device would not make it"), std::string::npos);
    packed.source.noteRefused(packed.key, ReplacementImage{}, consoleTexels(1, 1), "later");
    EXPECT_EQ(packed.source.reason, first);

    // Without the setting, or for a texture of no size, the pack is never asked.
    for (bool modern : {false, true}) {
        PackedSource quiet(8, 8);
        quiet.options.modernTextures = modern;
        const TextureImage console = modern ? consoleTexels(0, 4) : consoleTexels(4, 4);
        (void)quiet.source.createPackTexture(quiet.key, console, refusePack, made);
        EXPECT_NE(quiet.source.store.textures.at(quiet.key).image, nullptr);
    }
}

TEST(ReplacementSourceTest, StoreAndReportLines)
{
    test::TempFolder folder("replacement_source");
    std::filesystem::create_directories(folder / "plain");
    test::writeBytes(folder / "junk.zip", {'n', 'o', 'p', 'e'});
    const std::string manifest = "tex 1 2 4 a.png\ntex 3 4 8 b.png\nvideo 5 v.png\n";
    test::writeBytes(folder / "pack.zip",
                     test::buildZip({{"manifest.txt", std::vector<uint8_t>(manifest.begin(), manifest.end())}}).bytes);
    RendererOptions console;
    RendererOptions unknown;
    unknown.texturesWordKnown = false;
    const RendererOptions modern = modernTextures();
    const ConsoleTextureStats stats{3, 1, 1, 4};
    const std::string own = " - the title's own texels\n";
    struct Case {
        const RendererOptions* options;
        bool draws;
        const char* pack; // null: no title module
        bool ask;
        std::string want;
    };
    const std::vector<Case> cases = {
        {nullptr, true, nullptr, false, "  texture pack: modern.textures is console - the title's own texels\n"},
        {&console, true, "", false, "  texture pack: modern.textures is console - the title's own texels\n"},
        {&unknown, true, "", false,
         "  texture pack: modern.textures is console - the title's own texels (the setting was not a value this "
         "build knows)\n"},
        {&modern, false, "", false,
         "  texture pack: modern.textures asks for it, but this backend draws no texture pack "
         "(SceneResolve::Caps::titleTextures) - the title's own texels\n"},
        {&modern, true, "", false, "  texture pack: not asked for yet" + own},
        {&modern, true, nullptr, true, "  texture pack: the title names no texture pack" + own},
        {&modern, true, "", true, "  texture pack: the title names no texture pack" + own},
        {&modern, true, "/nowhere/pack", true, "  texture pack: /nowhere/pack is not there" + own},
        {&modern, true, "junk.zip", true, ""},
        {&modern, true, "plain", true,
         "  texture pack: " + folder / "plain" +
             " (folder), 0 textures; this run 0 taken from it, 0 refused, 0 the device would not make, 0 images "
             "that would not load; cached now 1 of 3 named at up to 4x, 1 at the title's texels while 0 decode\n"},
        {&modern, true, "pack.zip", true,
         "  texture pack: " + folder / "pack.zip" +
             " (archive), 2 textures; this run 0 taken from it, 0 refused, 0 the device would not make, 0 images "
             "that would not load; cached now 1 of 3 named at up to 4x, 1 at the title's texels while 0 decode\n"},
    };
    for (const Case& c : cases) {
        ReplacementSource source;
        source.options = c.options;
        source.titleTextures = c.draws;
        std::unique_ptr<PackTitle> title;
        if (c.pack) {
            const std::string pack = c.pack[0] == '/' || !*c.pack ? std::string(c.pack) : folder / c.pack;
            title = std::make_unique<PackTitle>(pack);
            source.titleModule = title.get();
        }
        if (c.ask)
            (void)source.openedStore();
        const std::string status = source.status(stats);
        if (c.want.empty()) {
            EXPECT_EQ(status.rfind("  texture pack: " + folder / "junk.zip" + ": " + folder / "junk.zip", 0), 0u)
                << status;
            EXPECT_EQ(source.openedStore(), nullptr);
        } else {
            EXPECT_EQ(status, c.want);
        }
    }
}

TEST(ReplacementSourceTest, ReportCountsAndLoadErrors)
{
    PackedSource packed(8, 8);
    packed.source.taken = 2;
    packed.source.refused = 1;
    packed.source.reason = "why";
    packed.source.store.textures[ReplacementKey{9, 9, 8}] = ReplacementStore::Entry{"q.png", nullptr, false, {}};
    packed.source.store.textures[ReplacementKey{9, 9, 8}].decode = std::async(
        std::launch::deferred, [] { return ReplacementStore::Decoded{}; });
    for (uint64_t failed : {1u, 2u}) {
        packed.source.store.imagesFailed = failed;
        packed.source.store.lastLoadError = "q.png: cannot be read";
        EXPECT_EQ(packed.source.status(ConsoleTextureStats{}),
                  "  texture pack: pack (folder), 2 textures; this run 2 taken from it, 1 refused, 0 the device would "
                  "not make, " +
                      std::to_string(failed) + (failed == 1 ? " image" : " images") +
                      " that would not load; cached now 0 of 0 named at up to 1x, 0 at the title's texels while 1 "
                      "decode; why\n    the last that would not load: q.png: cannot be read\n");
    }
}

// A texture of the cache's tests: which pixels it was made of.
using FakeTexture = std::shared_ptr<std::vector<uint32_t>>;

TEST(ConsoleTextureCacheTest, UpdateMakesQueuedTexturesAndEvicts)
{
    ConsoleTextureCache<FakeTexture> cache;
    PackedSource packed(8, 8);
    int refuseAfter = 1000;
    const auto make = [&](const uint32_t* pixels, int width, int height) -> FakeTexture {
        if (refuseAfter-- <= 0)
            return nullptr;
        return std::make_shared<std::vector<uint32_t>>(pixels, pixels + size_t(width) * height);
    };
    const ReplacementKey plainKey{0x5, 0, 15};
    cache.pendingByKey[packed.key] = consoleTexels(4, 4);
    cache.pendingByKey[plainKey] = consoleTexels(2, 2);
    cache.pendingByContent[0xC0] = consoleTexels(3, 3);
    ConsoleTextureCache<FakeTexture>::PendingMovie film{0, 7, consoleTexels(2, 2)};
    cache.pendingMovies[0xF1] = film;
    cache.pendingMovies[0xF2] = film;
    const auto filmTexels = [](int, int frame, const TextureImage& console, std::vector<uint32_t>& pixels, int& scale) {
        if (frame != 7)
            return false;
        scale = 2;
        pixels.assign(size_t(console.width * 2) * console.height * 2, 0x80FFFFFFu);
        return true;
    };
    cache.update(packed.source, 10, make, filmTexels);
    EXPECT_TRUE(cache.pendingByKey.empty() && cache.pendingByContent.empty() && cache.pendingMovies.empty());
    ASSERT_EQ(cache.byKey.size(), 2u);
    EXPECT_EQ(cache.byKey.at(packed.key).scale, 2u);
    EXPECT_TRUE(cache.byKey.at(packed.key).packAsked);
    EXPECT_EQ(cache.byKey.at(packed.key).texture->size(), 64u);
    EXPECT_EQ(cache.byKey.at(plainKey).scale, 1u);
    EXPECT_EQ(cache.byContent.at(0xF1).texture->size(), 16u);
    EXPECT_TRUE(cache.byContent.at(0xF1).movie);
    EXPECT_EQ(cache.made, 5u);
    const ConsoleTextureStats stats = cache.stats();
    EXPECT_EQ(stats.entries, 2u);
    EXPECT_EQ(stats.scaled, 1u);
    EXPECT_EQ(stats.pending, 0u);
    EXPECT_EQ(stats.largestScale, 2u);

    // Film textures go after 30 frames unused; others stay while the maps are small.
    cache.byContent.at(0xF2).lastUsed = 40;
    cache.update(packed.source, 40, make, filmTexels);
    EXPECT_EQ(cache.byContent.count(0xF1), 1u); // 30 frames unused: still kept
    cache.update(packed.source, 41, make, filmTexels);
    EXPECT_EQ(cache.byContent.count(0xF1), 0u);
    EXPECT_EQ(cache.byContent.count(0xF2), 1u);
    EXPECT_EQ(cache.byContent.count(0xC0), 1u);
    EXPECT_EQ(cache.byKey.size(), 2u);

    // A film frame not decoded yet is made from the console's texels and marked pending;
    // one the device refuses is not cached.
    cache.pendingMovies[0xF3] = ConsoleTextureCache<FakeTexture>::PendingMovie{0, 8, consoleTexels(2, 2)};
    cache.update(packed.source, 42, make, filmTexels);
    EXPECT_TRUE(cache.byContent.at(0xF3).pending);
    EXPECT_EQ(cache.byContent.at(0xF3).scale, 1u);
    refuseAfter = 0;
    cache.pendingByContent[0xC1] = consoleTexels(3, 3);
    cache.update(packed.source, 43, make, filmTexels);
    EXPECT_EQ(cache.byContent.count(0xC1), 0u);

    // Past 1024 entries, those unused for more than 300 frames go.
    for (uint64_t n = 0; n < 1100; ++n)
        cache.byKey[ReplacementKey{n + 100, 0, 15}].lastUsed = n < 600 ? 0 : 500;
    cache.update(packed.source, 501, make, filmTexels);
    EXPECT_EQ(cache.byKey.size(), 500u);
}

TEST(ConsoleTextureCacheTest, HookChainsOnceAndUnhookRestores)
{
    SceneCapture capture;
    int before = 0, ours = 0;
    capture.drawHookFn = [&](const Gpu&, const DrawCmd&) { ++before; };
    ConsoleTextureCache<FakeTexture> cache;
    cache.hook(&capture, [&](const Gpu&, const DrawCmd&) { ++ours; });
    cache.hook(&capture, [&](const Gpu&, const DrawCmd&) { ours += 100; });
    const Gpu gpu;
    DrawCmd command{};
    capture.drawHookFn(gpu, command);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(ours, 1);
    cache.unhook();
    capture.drawHookFn(gpu, command);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(ours, 1);
    EXPECT_EQ(cache.capture, nullptr);
}

} // namespace
} // namespace qv
