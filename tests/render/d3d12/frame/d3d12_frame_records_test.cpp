#include "render/d3d12/frame/d3d12_frame_records.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(D3D12FrameRecordsTest, TheRingTheKeptViewsAndTheNote)
{
    D3D12FrameRecords records;
    D3D12FrameRecord record;
    record.frame = 17;
    record.batches = 4;
    records.write(17, record);
    EXPECT_EQ(records.ring()[1].frame, 17u) << "slot 17 mod 16";
    record.frame = 33;
    records.write(33, record);
    EXPECT_EQ(records.ring()[1].frame, 33u) << "overwritten in turn";

    // Nine pictures: the oldest is dropped; a repeated key is updated in place.
    D3D12FrameRecords::ViewRecord view{};
    for (uint64_t key = 1; key <= 9; ++key) {
        view[0] = uint8_t(key);
        records.keepView(key, view);
    }
    EXPECT_EQ(records.keptViews(), 8u);
    EXPECT_EQ(records.keptView(1), nullptr);
    EXPECT_EQ(records.oldestKey(), 2u);
    view[0] = 99;
    records.keepView(2, view);
    EXPECT_EQ(records.keptViews(), 8u);
    EXPECT_EQ(records.oldestKey(), 2u) << "updated where it stands";
    EXPECT_EQ((*records.keptView(2))[0], 99);

    records.noteOverWorld("fill", 3, 12, {0, 0, 320, 240}, {64, 32, 256, 224}, true);
    EXPECT_EQ(records.overWorldNote(), "fill 3 (order 12) at 0,0..320,240, the world at 64,32..256,224, drawing it in "
                                       "radiance");
    // A note past 159 characters is cut there.
    records.noteOverWorld("2D primitive", 4000000000u, 4000000000u, {-2000000000, -2000000000, 2000000000, 2000000000},
                          {-2000000000, -2000000000, 2000000000, 2000000000}, true);
    EXPECT_EQ(records.overWorldNote().size(), 159u);
    EXPECT_EQ(records.overWorldNotes(), 2u);
}

} // namespace
} // namespace qv
