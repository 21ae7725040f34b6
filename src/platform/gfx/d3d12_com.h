#pragma once
// What every object of the Direct3D 12 stand-in shares: the reference count of the core
// (counted in the device family's tally), interface queries answered from the interface's
// own chain, and, for the device's children, their name and their device.

#include "platform/gfx/d3d12_stubs.h"
#include "platform/gfx/ref_counted.h"

#include <string>

namespace qv::plat::gfx {

// An object that is only an interface: the debug layer's objects and the info queue.
template <class Stubs>
class D3d12Unknown : public Stubs, public RefCounted {
public:
    using Interface = typename Stubs::Interface;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (!Stubs::answers(iid)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        addRef();
        *out = static_cast<Interface*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

protected:
    explicit D3d12Unknown(std::shared_ptr<ObjectTally> tally) : RefCounted(std::move(tally)) {}
};

// Widens nothing and narrows UTF-16 names: each unit below 128 as itself, others as "?".
std::string narrowName(const WCHAR* name);

// A child of a device: it holds its device, whose interface it answers, and its name.
template <class Stubs, class Device>
class D3d12Child : public D3d12Unknown<Stubs> {
public:
    HRESULT STDMETHODCALLTYPE SetName(LPCWSTR name) override
    {
        name_ = narrowName(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID iid, void** out) override { return device_->QueryInterface(iid, out); }

    const std::string& name() const { return name_; }
    Device& device() const { return *device_; }

protected:
    explicit D3d12Child(Device& device) : D3d12Unknown<Stubs>(device.tally()), device_(Ref<Device>::share(&device)) {}
    void notImplemented(const char* method) override { device_->notImplemented(method); }

private:
    Ref<Device> device_;
    std::string name_;
};

} // namespace qv::plat::gfx
