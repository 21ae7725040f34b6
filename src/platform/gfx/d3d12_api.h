#pragma once
// The system's Direct3D 12 declarations (Debian's directx-headers-dev, through its Windows
// adapter), their interface identifiers, and what those headers lack. Included only by
// the Direct3D 12 stand-in and its tests: it is large.

#include <wsl/winadapter.h>

#include <directx/d3d12.h>
#include <directx/d3d12sdklayers.h>
#include <dxguids/dxguids.h>

#include "platform/gfx/d3d12_newer_types.h"
