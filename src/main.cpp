#include "build_stamp.h"

#include <cstdio>

int main()
{
    std::printf("quillore build %s\n", QV_GIT_HASH);
    std::printf("no disc\n");
    return 1;
}
