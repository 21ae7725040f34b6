#include "model/aircraft_description.h"
#include "model/model_asset.h"

namespace qv {

namespace {

// Whether some node with a mesh in the subtree of `node` has the morph target.
bool subtreeHasMorph(const ModelAsset& model, int32_t node, const std::string& morph)
{
    std::vector<int32_t> stack = {node};
    std::vector<bool> seen(model.nodes.size(), false);
    while (!stack.empty()) {
        const int32_t at = stack.back();
        stack.pop_back();
        if (at < 0 || size_t(at) >= model.nodes.size() || seen[size_t(at)])
            continue;
        seen[size_t(at)] = true;
        const ModelAsset::NodeInfo& info = model.nodes[size_t(at)];
        if (info.mesh >= 0 && model.findMorphTarget(info.mesh, morph) >= 0)
            return true;
        stack.insert(stack.end(), info.children.begin(), info.children.end());
    }
    return false;
}

} // namespace

bool ModelAsset::bindDecalLayer(const std::string& material, std::string* reason)
{
    const int32_t m = findMaterial(material);
    if (m >= 0 && materials[size_t(m)].slotImage[0] >= 0) {
        decalMaterial = m;
        return true;
    }
    if (reason)
        *reason = m >= 0
                      ? "the decal layer: material '" + material + "' has no base colour texture to lay over the paint"
                      : "the decal layer: the model has no material '" + material + "'";
    return false;
}

std::vector<std::string> checkPackageBinding(const AircraftDescription* description, const ModelAsset& model)
{
    std::vector<std::string> out;
    if (description) {
        const AircraftDescription& d = *description;
        for (const std::string& warning : d.warnings)
            out.push_back(warning.rfind("aircraft.txt", 0) == 0 ? warning : "aircraft.txt: " + warning);
        for (const auto& part : d.parts) {
            const int32_t n = model.findNode(part.node);
            if (n < 0)
                out.push_back("part " + part.node + ": the model has no node of that name");
            else if (!part.morph.empty() && !subtreeHasMorph(model, n, part.morph))
                out.push_back("part " + part.node + ": no mesh under it has the morph target '" + part.morph + "'");
        }
        for (const auto& drive : d.drives) {
            if (drive.kind == AircraftDescription::Parameter) {
                if (model.findMaterial(drive.target) < 0 && model.findNode(drive.target) < 0)
                    out.push_back("drive " + drive.target + " " + drive.parameter +
                                  ": the model has no material or node of that name");
            } else if (model.findNode(drive.target) < 0) {
                out.push_back("drive " + drive.target + ": the model has no node of that name");
            }
        }
        if (!d.decalLayer.empty() && model.findMaterial(d.decalLayer) < 0 && model.liverySheets.empty())
            out.push_back("decal_layer " + d.decalLayer +
                          ": the model has no material of that name, and no livery stands in");
    }
    for (const std::string& warning : model.warnings)
        out.push_back("model: " + warning);
    return out;
}

} // namespace qv
