#pragma once
// What the model packages lend of a package they handed a renderer: its model as the model
// passes read it. The packages live above the renderers, so they offer this for the
// renderers to read through.

namespace qv {

struct ModelAssetView;
struct ModelPackage;

class ModelPackageViews {
public:
    virtual ~ModelPackageViews() = default;
    // The package's model, lent until the package goes; null while it has none to lend.
    virtual const ModelAssetView* assetOf(const ModelPackage& package) const = 0;
};

} // namespace qv
