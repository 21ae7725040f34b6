#include "render/shaders/shader_defines.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ShaderDefinesTest, CommonDefinesList)
{
    struct Case {
        const char* list;
        const char* lines;
    };
    const Case cases[] = {
        {"A, B=2", "#define A 1\n#define B 2\n"},
        {"", ""},
        {"A,,B,", "#define A 1\n#define B 1\n"},
        {"  A  ", "#define A 1\n"},
        {"\tA", "#define \tA 1\n"},
        {"A = 3", "#define A   3\n"},
        {"=5", "#define  5\n"},
        {"N=", "#define N \n"},
        {"X=a=b", "#define X a=b\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commonDefines(c.list), c.lines) << '"' << c.list << '"';
}

TEST(ShaderDefinesTest, Appenders)
{
    std::string text;
    appendDefines(text, "TREE_SPECIES", 3u);
    appendDefines(text, std::string("BIG"), 4294967295u);
    appendDefines(text, "NEG", uint32_t(-1));
    appendFloatDefine(text, "TENTH", 0.1f);
    appendFloatDefine(text, "THREE", 3.0f);
    EXPECT_EQ(text, "#define TREE_SPECIES 3\n#define BIG 4294967295\n#define NEG 4294967295\n"
                    "#define TENTH 0.100000001\n#define THREE 3\n");
}

} // namespace
} // namespace qv
