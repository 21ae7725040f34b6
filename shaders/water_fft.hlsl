// The ocean's wave cascades by FFT: spectrum at the time, row and column passes, packing.

cbuffer Wave : register(b0) {
    float4 wfA;
    float4 wfB;
    float4 wfC;
};

Texture2D<float4> wfH0 : register(t0);
RWTexture2D<float4> wfBuf : register(u0);
RWTexture2D<float4> wfOut : register(u1);
RWTexture2D<float4> wfOutA : register(u2);
RWTexture2D<float4> wfOutB : register(u3);

[numthreads(16, 16, 1)]
void csWaveTime(uint3 id : SV_DispatchThreadID)
{
    // Will advance the initial spectrum wfH0 to the time in wfA; neutral (still water) for now.
    wfBuf[id.xy] = float4(0.0, 0.0, 0.0, 0.0);
}

[numthreads(128, 1, 1)]
void csWaveRow(uint3 id : SV_DispatchThreadID)
{
    // Will run the inverse FFT along the rows of wfBuf; neutral for now.
}

[numthreads(128, 1, 1)]
void csWaveCol(uint3 id : SV_DispatchThreadID)
{
    // Will run the inverse FFT along the columns into wfOut; neutral for now.
}

[numthreads(16, 16, 1)]
void csWavePack(uint3 id : SV_DispatchThreadID)
{
    // Will pack heights, derivatives and the Jacobian into wfOutA and wfOutB; neutral (flat) for now.
    wfOutA[id.xy] = float4(0.0, 0.0, 0.0, 0.0);
    wfOutB[id.xy] = float4(0.0, 0.0, 0.0, 1.0);
}
