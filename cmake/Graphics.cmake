# --- Software Direct3D 11 and DXGI devices (src/platform/gfx) ---
# The formats are the real DXGI_FORMAT of directx-headers-dev, included as
# <directx/dxgiformat.h> from the system's include folder. The swap chain's window test
# takes its screenshot from an X server of its own. The targets are made later, in the
# folders, so the settings wait for the end of the configuration.
find_package(X11 REQUIRED)
function(qv_graphics_d3d11_targets)
  target_link_libraries(test_platform PRIVATE X11::X11)
endfunction()
cmake_language(DEFER CALL qv_graphics_d3d11_targets)
