#!/usr/bin/env bash
# ./build.sh run [program options]   set up, build and run the program
# ./build.sh test                    set up, build and run every test
set -euo pipefail
cd "$(dirname "$0")"

setup() {
    local missing=()
    while read -r pkg; do
        [ -z "$pkg" ] && continue
        case "$pkg" in \#*) continue ;; esac
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done < tools/packages.txt
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "[setup] installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {
    if [ ! -f build/build.ninja ]; then
        cmake -S . -B build -G Ninja
    fi
    cmake --build build
}

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
    run)
        setup
        build
        exec build/quillore "$@"
        ;;
    test)
        setup
        build
        # The tests open windows only through the off-screen driver and sound only through the dummy one.
        export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
        export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
        ctest --test-dir build --output-on-failure -j "$(nproc)"
        ;;
    *)
        echo "usage: ./build.sh run [options] | ./build.sh test" >&2
        exit 2
        ;;
esac
