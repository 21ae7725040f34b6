// The `renderer info` words that read the advanced sky's tables back: `air`, the check of
// the two air tables against the host's model, and `dumplinear PREFIX`, all seven tables
// written beside their listing lines.
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_info.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/reports/air_validation.h"
#include "world/atmosphere/atmo_gpu.h"

namespace qv {

namespace gfx = plat::gfx;

std::string D3D11Renderer::Impl::airCheck()
{
    const std::string none = "air validation: FAIL (no transport atlas)\n";
    if (!device || !context || !skyTables.made())
        return none;
    const std::array<AtmoTableTexture, AtmoTables::count>& tables = skyTables.tables().tables;
    std::vector<float> light, transmittance;
    if (!readBackFloat4Texture(*device, *context, tables[AtmoTables::airLight].texture.get(), light) ||
        !readBackFloat4Texture(*device, *context, tables[AtmoTables::airTransmittance].texture.get(), transmittance))
        return none;
    // The tables were drawn from the stage's block: its camera's altitude, and the horizon
    // its sky table centres on.
    const AtmoStage& sky = scene.atmosphere;
    const AirView view{sky.constants.atmoCam[0], sky.constants.atmoSurface[1]};
    return airValidationReport(sky.model, view, light, transmittance);
}

std::string D3D11Renderer::Impl::dumpAtmosphereTables(const std::string& prefix)
{
    if (!device || !context)
        return {};
    DumpSink sink{*device, *context, {}, prefix};
    // Before the first frame of the advanced sky makes them, every table is listed as none.
    const auto table = [this](AtmoTables::Index index) {
        return skyTables.made() ? skyTables.tables().tables[index].texture.get() : nullptr;
    };
    const std::pair<const char*, gfx::D3d11Texture2D*> tables[] = {
        {"atmoT", table(AtmoTables::transmittance)},    {"atmoSky", table(AtmoTables::sky)},
        {"atmoSkySurf", table(AtmoTables::skySurface)}, {"atmoMulti", table(AtmoTables::multiScattering)},
        {"atmoAirL", table(AtmoTables::airLight)},      {"atmoAirT", table(AtmoTables::airTransmittance)},
        {"atmoCorr", skyTables.correctionTable().get()}};
    for (const auto& [name, texture] : tables)
        readBackReportTexture(sink, texture, 0, 16, name);
    return sink.report;
}

} // namespace qv
