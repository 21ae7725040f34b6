# The graphics layer's outside libraries, linked into the platform folder's library.

# The HLSL compiler: glslang's HLSL front end and its SPIR-V back end.
find_package(glslang REQUIRED CONFIG)
target_link_libraries(qv_platform PUBLIC glslang::glslang glslang::HLSL glslang::SPIRV
  glslang::glslang-default-resource-limits)
# Debian's glslang is built with its HLSL front end, which adds fields to the types its
# reflection hands out: our code must see the same layout.
target_compile_definitions(qv_platform PRIVATE ENABLE_HLSL)
