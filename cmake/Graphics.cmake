# The graphics layer's outside libraries, linked into the platform folder's library.

# The HLSL compiler: glslang's HLSL front end and its SPIR-V back end.
find_package(glslang REQUIRED CONFIG)
target_link_libraries(qv_platform PUBLIC glslang::glslang glslang::HLSL glslang::SPIRV
  glslang::glslang-default-resource-limits)
# Debian's glslang is built with its HLSL front end, which adds fields to the types its
# reflection hands out: our code must see the same layout.
target_compile_definitions(qv_platform PRIVATE ENABLE_HLSL)

# The executor that runs the software devices' work: the system's Vulkan loader (Mesa's
# software driver lavapipe where there is no GPU, and in the tests).
find_package(Vulkan REQUIRED)
target_link_libraries(qv_platform PUBLIC Vulkan::Vulkan)

# The software Direct3D 11 and DXGI devices take the real DXGI_FORMAT of directx-headers-dev,
# as <directx/dxgiformat.h> from the system's include folder. The swap chain's window test
# takes its screenshot from an X server of its own; the test program is made later, in the
# tests' folder, so its link waits for the end of the configuration.
find_package(X11 REQUIRED)
function(qv_graphics_test_links)
  if(TARGET test_platform)
    target_link_libraries(test_platform PRIVATE X11::X11)
  endif()
endfunction()
cmake_language(DEFER CALL qv_graphics_test_links)

# The Direct3D 12 stand-in: Debian's real Direct3D 12 declarations compiled through their
# Windows adapter. Its stub folder holds small Windows headers, so the folders are given
# privately: to the platform library, the render library (whose Direct3D 11 backend finds
# its adapter through the DXGI factory), the world's tests (the atmosphere's tables drawn on
# the device) and the programs that use the device (the pipeline
# list's harness reads Direct3D 12 pipeline descriptions, the root signature's harness and the
# seed writer serialised root signatures). The
# interface identifiers come from dxguids.h's constants, with no library to link.
add_library(qv_d3d12_api INTERFACE)
target_include_directories(qv_d3d12_api SYSTEM INTERFACE /usr/include/wsl/stubs /usr/include/directx)
target_link_libraries(qv_platform PRIVATE qv_d3d12_api)
function(qv_d3d12_api_links)
  foreach(target qv_render test_platform test_world test_render test_model test_app qv_bench fuzz_pipeline_list
      fuzz_root_signature qv_fuzz_seeds)
    if(TARGET ${target})
      target_link_libraries(${target} PRIVATE qv_d3d12_api)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL qv_d3d12_api_links)
