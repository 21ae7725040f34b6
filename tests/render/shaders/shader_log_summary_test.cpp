// The shader log's one line per batch of programs.
#include "render/shaders/shader_log.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

CompileResult compiled(bool ok, bool fromStore, double ms)
{
    CompileResult result;
    result.ok = ok;
    result.fromStore = fromStore;
    result.ms = ms;
    return result;
}

TEST(ShaderLogSummaryTest, OneLinePerBatch)
{
    ShaderLog log;
    log.note(0, "vs", "vs_5_0", compiled(true, true, 0.5));
    log.note(0, "ps", "ps_5_0", compiled(true, false, 12.25));
    log.note(14, "psMovie", "ps_5_0", compiled(false, false, 3.0));
    log.note(0, "psNotListed", "ps_5_0", compiled(true, false, 100.0));
    log.note(5, "OverlayVS", "vs_5_0", compiled(true, true, 1.0));
    log.note(8, "vsModel", "vs_5_0", compiled(true, false, 2.0));
    log.note(6, "vsPatch", "vs_5_0", compiled(true, false, 4.0));

    const struct {
        uint8_t batch;
        const char* line;
    } cases[] = {
        {0, "3 shaders at device creation: 1 from /cache, 1 compiled here, some failed (16 ms)"},
        {1, "1 shaders for the overlay: 1 from /cache, 0 compiled here (1 ms)"},
        {2, "1 shaders on the advanced ground's worker: 0 from /cache, 1 compiled here (4 ms)"},
        {3, "1 shaders when a model is first drawn: 0 from /cache, 1 compiled here (2 ms)"},
        {4, "0 shaders on the advanced ground's worker: 0 from /cache, 0 compiled here (0 ms)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log.summary(c.batch, "/cache"), c.line) << int(c.batch);
}

} // namespace
} // namespace qv
