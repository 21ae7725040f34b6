#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_studio.h"
#include "render/model_pass/trail_records.h"
#include "render/pass_prep/foliage_plan.h"

#include "render/shaders/block_reflection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

namespace qv {
namespace {

// The group codes of the sources that declare the blocks.
constexpr uint8_t kTerrainGroup = 6;
constexpr uint8_t kModelGroup = 8;

#define MEMBER(type, name)                                                                                             \
    {                                                                                                                  \
#name, uint32_t(offsetof(type, name))                                                                          \
    }

struct BlockCase {
    uint8_t group;
    const char* block;
    size_t size;
    std::map<std::string, uint32_t> offsets;
};

// Every member of each block the host fills, at the offset the host's record gives it; the
// compiler must lay the shaders' declaration out the same, member for member.
const BlockCase kBlocks[] = {
    {kModelGroup,
     "ModelFrame",
     sizeof(ModelFrame),
     {MEMBER(ModelFrame, mfR0),         MEMBER(ModelFrame, mfR1),         MEMBER(ModelFrame, mfR2),
      MEMBER(ModelFrame, mfProj),       MEMBER(ModelFrame, mfDepth),      MEMBER(ModelFrame, mfSun),
      MEMBER(ModelFrame, mfSunE),       MEMBER(ModelFrame, mfGround),     MEMBER(ModelFrame, mfEnv),
      MEMBER(ModelFrame, mfShow),       MEMBER(ModelFrame, mfMisc),       MEMBER(ModelFrame, mfViewport),
      MEMBER(ModelFrame, mfAo),         MEMBER(ModelFrame, mfTexel),      MEMBER(ModelFrame, mfFloor),
      MEMBER(ModelFrame, mfLens),       MEMBER(ModelFrame, mfPhoto),      MEMBER(ModelFrame, mfEdge),
      MEMBER(ModelFrame, mfPicture),    MEMBER(ModelFrame, mfGlow),       MEMBER(ModelFrame, mfLight),
      MEMBER(ModelFrame, mfLightGrid0), MEMBER(ModelFrame, mfLightGrid1), MEMBER(ModelFrame, mfConsoleFog),
      MEMBER(ModelFrame, mfRt),         MEMBER(ModelFrame, mfRt2),        MEMBER(ModelFrame, mfRt3),
      MEMBER(ModelFrame, mfRt4),        MEMBER(ModelFrame, mfRt5),        MEMBER(ModelFrame, mfRt6),
      MEMBER(ModelFrame, mfRt7),        MEMBER(ModelFrame, mfRt8),        MEMBER(ModelFrame, mfRt9),
      MEMBER(ModelFrame, mfRt10),       MEMBER(ModelFrame, mfFilter),     MEMBER(ModelFrame, mfPrev0),
      MEMBER(ModelFrame, mfPrev1),      MEMBER(ModelFrame, mfPrev2),      MEMBER(ModelFrame, mfPrevProj),
      MEMBER(ModelFrame, mfPrevOn),     MEMBER(ModelFrame, mfNrd),        MEMBER(ModelFrame, mfSharc0),
      MEMBER(ModelFrame, mfSharc1),     MEMBER(ModelFrame, mfSharc2),     MEMBER(ModelFrame, mfSharc3),
      MEMBER(ModelFrame, mfDbg),        MEMBER(ModelFrame, mfRtxdi0),     MEMBER(ModelFrame, mfRtxdi1),
      MEMBER(ModelFrame, mfRtxdi2),     MEMBER(ModelFrame, mfRtxdi3),     MEMBER(ModelFrame, mfRtxdi4),
      MEMBER(ModelFrame, mfRtxdi5),     MEMBER(ModelFrame, mfWater),      MEMBER(ModelFrame, mfCache),
      MEMBER(ModelFrame, mfCacheMovers)}},
    {kModelGroup,
     "ModelStudio",
     sizeof(ModelStudioBlock),
     {MEMBER(ModelStudioBlock, msHead), MEMBER(ModelStudioBlock, msWallH), MEMBER(ModelStudioBlock, msWallZ),
      MEMBER(ModelStudioBlock, msFloorL), MEMBER(ModelStudioBlock, msBox)}},
    {kModelGroup,
     "ModelTrail",
     sizeof(ModelTrailConstants),
     {MEMBER(ModelTrailConstants, mtrLook), MEMBER(ModelTrailConstants, mtrRes), MEMBER(ModelTrailConstants, mtrPlace),
      MEMBER(ModelTrailConstants, mtrFade)}},
    {kTerrainGroup,
     "TerrainPass",
     sizeof(TerrainPassBlock),
     {MEMBER(TerrainPassBlock, tPass), MEMBER(TerrainPassBlock, tPass2), MEMBER(TerrainPassBlock, tPass3),
      MEMBER(TerrainPassBlock, tPass4)}},
};

#undef MEMBER

TEST(ModelPassBlockTest, HostRecordsMatchTheCompiledLayouts)
{
    for (const BlockCase& c : kBlocks) {
        SCOPED_TRACE(c.block);
        test::ReflectedBlock reflected;
        std::string reason;
        ASSERT_TRUE(test::reflectConstantBlock(c.group, c.block, reflected, reason)) << reason;
        EXPECT_EQ(reflected.size, c.size);
        EXPECT_EQ(reflected.offsets, c.offsets);
    }
}

} // namespace
} // namespace qv
