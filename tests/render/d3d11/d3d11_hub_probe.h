#pragma once
// The device tests' look inside the Direct3D 11 hub: the frame's maps and flags, the states
// made with the device, the host's picture rectangle and the objects only the hub's steps
// reach, which no code of the renderer outside the hub reads.
#include "render/d3d11/d3d11_impl.h"

namespace qv {

struct D3D11HubProbe {
    template <class Hub>
    static auto& largestSamples(Hub& hub)
    {
        return hub.largestSamples;
    }
    template <class Hub>
    static auto& frameMap(Hub& hub)
    {
        return hub.frameMap;
    }
    template <class Hub>
    static auto& consoleView(Hub& hub)
    {
        return hub.consoleView;
    }
    template <class Hub>
    static auto& inOwnTarget(Hub& hub)
    {
        return hub.inOwnTarget;
    }
    template <class Hub>
    static auto& depthWritten(Hub& hub)
    {
        return hub.depthWritten;
    }
    template <class Hub>
    static auto& insetView(Hub& hub)
    {
        return hub.insetView;
    }
    template <class Hub>
    static auto& atmosphereOn(Hub& hub)
    {
        return hub.atmosphereOn;
    }
    template <class Hub>
    static auto& hostUiDrawn(Hub& hub)
    {
        return hub.hostUiDrawn;
    }
    template <class Hub>
    static auto& hostPictureX(Hub& hub)
    {
        return hub.hostPictureX;
    }
    template <class Hub>
    static auto& hostPictureY(Hub& hub)
    {
        return hub.hostPictureY;
    }
    template <class Hub>
    static auto& hostPictureWidth(Hub& hub)
    {
        return hub.hostPictureWidth;
    }
    template <class Hub>
    static auto& hostPictureHeight(Hub& hub)
    {
        return hub.hostPictureHeight;
    }
    template <class Hub>
    static auto& consoleBlend(Hub& hub)
    {
        return hub.consoleBlend;
    }
    template <class Hub>
    static auto& alphaBlend(Hub& hub)
    {
        return hub.alphaBlend;
    }
    template <class Hub>
    static auto& noColourBlend(Hub& hub)
    {
        return hub.noColourBlend;
    }
    template <class Hub>
    static auto& depthStates(Hub& hub)
    {
        return hub.depthStates;
    }
    template <class Hub>
    static auto& pointSampler(Hub& hub)
    {
        return hub.pointSampler;
    }
    template <class Hub>
    static auto& linearSampler(Hub& hub)
    {
        return hub.linearSampler;
    }
    template <class Hub>
    static auto& mipChain(Hub& hub)
    {
        return hub.mipChain;
    }
    template <class Hub>
    static auto& frameSerial(Hub& hub)
    {
        return hub.frameSerial;
    }
    template <class Hub>
    static auto& profileTextures(Hub& hub)
    {
        return hub.profileTextures;
    }
    template <class Hub>
    static auto& offscreenOutput(Hub& hub)
    {
        return hub.offscreenOutput;
    }
};

} // namespace qv
