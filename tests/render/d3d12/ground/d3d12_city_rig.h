#pragma once
// A city upload record staged as a ground upload's city task stages it, and its parts
// recorded from the staged records.

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/ground/d3d12_city.h"
#include "render/pass_prep/city_upload.h"

namespace qv::test {

inline D3D12CityStaging stagedCity(D3D12Gpu& gpu, const CityUpload& upload)
{
    D3D12CityStaging staging;
    staging.upload = upload;
    gpu.stageCityParts(staging.upload, staging.buffers, staging.textures);
    return staging;
}

inline void recordCity(D3D12Gpu& gpu, D3D12City& city, const CityUpload& upload)
{
    D3D12CityStaging staging = stagedCity(gpu, upload);
    city.recordParts(gpu, staging);
}

} // namespace qv::test
