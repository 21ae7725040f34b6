#include "city_block_text.h"
#include "render/shaders/block_rows.h"
#include "tile_view_block_text.h"
#include "world/ground/city_frame.h"
#include "world/ground/tile_stage.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The city frame's and the tile frame's records are exactly as long as the blocks their
// programs declare (checked when the tests run under the sanitizers, as for the Terrain block).
#ifndef __SANITIZE_ADDRESS__
static_assert(test::blockRows(test::kCityBlockText) * 16 == sizeof(CityConstants),
              "CityConstants must be the size of shaders/city_decl.hlsl's cbuffer City");
static_assert(test::blockRows(test::kTileViewBlockText) * 16 == sizeof(TileView),
              "TileView must be the size of shaders/psx_vram.hlsl's cbuffer TileView");
#endif

TEST(FrameBlockLayoutTest, TheCityAndTileViewBlocksHaveTheHostsRows)
{
    EXPECT_EQ(test::blockRows(test::kCityBlockText), 23u);
    EXPECT_EQ(test::blockRows(test::kCityBlockText) * 16, sizeof(CityConstants));
    EXPECT_EQ(test::blockRows(test::kTileViewBlockText) * 16, sizeof(TileView));
}

} // namespace
} // namespace qv
