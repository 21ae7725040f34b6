#pragma once
// The Direct3D 12 backend's links to the vendor libraries, as its other folders use them:
// Streamline, the denoiser and ReSTIR's context, each saying when it is not there.

#include "render/d3d12/vendor_links/d3d12_nrd_denoiser.h"
#include "render/d3d12/vendor_links/d3d12_rt_restir.h"
#include "render/d3d12/vendor_links/d3d12_streamline_link.h"
