#pragma once
// The title's model registry the registry catalogue's tests read.

namespace qv::test {

// The title's registry: a rover whose bay carries a pod and whose gear the title drives, a
// tug, and a drone that leaves the bay over two seconds within 5 m, smoking and glowing.
inline constexpr const char* registryText = "axes +x +y +z\n"
                                            "model rover key=10\n"
                                            "package modern rover\n"
                                            "station 1 bay pod\n"
                                            "station 2 tail pod\n"
                                            "station 3 hook pod\n"
                                            "bind gear gear 0:0 1:1\n"
                                            "still lamp 0.5\n"
                                            "model pod key=80\n"
                                            "package modern pod\n"
                                            "model tug key=20\n"
                                            "package modern tug\n"
                                            "model drone key=90\n"
                                            "package modern drone\n"
                                            "launch 2 near 5\n"
                                            "drops smoke glow\n";

} // namespace qv::test
