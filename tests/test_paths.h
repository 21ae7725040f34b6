#pragma once
// Where the tests find the checkout's tools and the build's own outputs. The folders are
// written into test_paths.cpp by the configure step, so this header, and every test file that
// includes it, compiles to the same bytes in any clone of the repository and a compiler cache
// serves it there; only that one small file is compiled again.

namespace qv::test {

const char* sourceDir();
const char* toolsDir();
const char* guestDir();
const char* demoDisc();
const char* gltfCorpus();
const char* av1Films();
const char* demoTitle();

} // namespace qv::test

#define QV_SOURCE_DIR ::qv::test::sourceDir()
#define QV_TOOLS_DIR ::qv::test::toolsDir()
#define QV_GUEST_DIR ::qv::test::guestDir()
#define QV_DEMO_DISC ::qv::test::demoDisc()
#define QV_GLTF_CORPUS ::qv::test::gltfCorpus()
#define QV_AV1_FILMS ::qv::test::av1Films()
// The demo title's folder as the build writes it: its profile, model registry and stage.
#define QV_DEMO_TITLE ::qv::test::demoTitle()
