#!/usr/bin/env bash
# ./build.sh run [program options]   set up, build and run the program
# ./build.sh test                    set up, build and run every test
# ./build.sh fuzz [seconds]          build the fuzzing harnesses and run each that long (60)
# ./build.sh tsan                    the demo's race on its world in every mode under ThreadSanitizer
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

# Each stage of the test command says when it starts, so its time can be read off the log
# (tools/time_test_run does).
stage() {
    echo "[stage] $*"
}

# The layout check: every C and C++ source of ours laid out as .clang-format says; a file that
# drifts fails the run, with clang-format naming the file and line.
format_check() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- '*.c' '*.cpp' '*.h'
    else
        find src tests bench fuzz tools -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0
    fi | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror
}

# Builds the given targets of build/, or everything without any.
build() {
    if [ ! -f build/build.ninja ]; then
        cmake -S . -B build -G Ninja
    fi
    cmake --build build ${1:+--target "$@"}
}

# The checked tree, build-asan: clang with AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer's coverage (QV_FUZZ in CMakeLists.txt), serving both the whole suite's sanitizer run
# and the fuzzing harnesses. Guest programs are built by the MIPS cross compiler through their
# own commands and keep their own flags. A build-asan of another kind (an older one, made by
# the default compiler without the harnesses) is made afresh.
checked_tree() {
    if [ -f build-asan/build.ninja ] && ! grep -q '^QV_FUZZ:BOOL=ON$' build-asan/CMakeCache.txt; then
        rm -rf build-asan
    fi
    if [ ! -f build-asan/build.ninja ]; then
        CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DQV_BENCH=OFF \
            -DQV_FUZZ=ON "-DCMAKE_C_FLAGS_SANITIZE=-O1 -g1" "-DCMAKE_CXX_FLAGS_SANITIZE=-O1 -g1"
    fi
}

# The whole suite, built in the checked tree with the harnesses; any finding fails the run.
sanitizer_test() {
    checked_tree
    stage "sanitizer build"
    cmake --build build-asan
    stage "sanitizer tests"
    # On an X server SDL opens the GL libraries and Mesa's software driver to choose how a
    # window's surface is shown, and unloads them afterwards; what they keep until exit is then
    # reported as leaked from a place that can no longer be named. The plain surface path
    # needs no GL, so the sanitizer run takes it.
    # One test more than there are cores: the drawing's tests wait on the software device's
    # threads and on the programs they start, and the one more keeps a core busy meanwhile (on
    # two cores the heaviest suites ran in nine tenths of the time that way).
    SDL_FRAMEBUFFER_ACCELERATION=0 \
    ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
        ctest --test-dir build-asan --output-on-failure -j "$(($(nproc) + 1))"
}

# Builds the fuzzing harnesses in the checked tree (after the sanitizer build there is nothing
# left to make) and runs each for the seconds given on its seeds and a corpus folder of
# build-asan/fuzz: "corpus", kept from run to run, or "smoke", emptied first so that a short
# run takes the same time however long earlier runs were. Fails on a crash, a leak, an input
# that runs over 10 s or a process that grows past 2 GiB; the input that did it is kept in
# build-asan/fuzz/findings.
fuzz_all() {
    local seconds="$1" corpus="$2"
    checked_tree
    stage "fuzzing build"
    cmake --build build-asan --target fuzz_harnesses
    stage "fuzzing run"
    mkdir -p build-asan/fuzz/findings
    rm -f build-asan/fuzz/findings/*.failed
    # The harnesses are single-threaded: as many run at once as there are cores.
    local harness name running=0
    for harness in build-asan/fuzz_*; do
        name="${harness#build-asan/fuzz_}"
        [ "$corpus" = smoke ] && rm -rf "build-asan/fuzz/smoke/$name"
        mkdir -p "build-asan/fuzz/$corpus/$name"
        echo "[fuzz] $name for ${seconds} s"
        fuzz_one "$harness" "$name" "$seconds" "$corpus" &
        running=$((running + 1))
        if [ "$running" -ge "$(nproc)" ]; then
            wait -n || true
            running=$((running - 1))
        fi
    done
    wait || true
    local failed=()
    for name in build-asan/fuzz/findings/*.failed; do
        [ -e "$name" ] || continue
        name="${name#build-asan/fuzz/findings/}"
        failed+=("${name%.failed}")
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo "[fuzz] findings in: ${failed[*]} (inputs and logs in build-asan/fuzz/findings)" >&2
        return 1
    fi
}

# Runs one harness; a failure leaves NAME.failed beside its log and prints the log's end. The
# harness is given whole paths: those whose commands write files work in a folder of their own.
fuzz_one() {
    local harness="$1" name="$2" seconds="$3" corpus="$4" tree="$PWD/build-asan"
    if ! ASAN_OPTIONS=detect_leaks=1 "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$tree/fuzz/findings/$name-" -print_final_stats=0 \
        "$tree/fuzz/$corpus/$name" "$tree/seeds/$name" >"build-asan/fuzz/findings/$name.log" 2>&1; then
        tail -n 40 "build-asan/fuzz/findings/$name.log" >&2
        touch "build-asan/fuzz/findings/$name.failed"
    fi
}

# The program under ThreadSanitizer in build-tsan, then the demo's race on its world in each
# display mode, a first run that builds the ground and city and a second from their bakes, each
# quit through the debug port. A run passes when the sanitizer warned of nothing, the program
# ended with status 0 and the race made its world (its ground drawn); each run's warnings and
# where its ground came from are printed, then the runs passed and failed. Every run's log
# and findings stay in build-tsan/races. QV_JOBS sets the build's jobs (3), QV_PORT the debug
# port (17481).
tsan_runs() {
    local flags="-fsanitize=thread -fno-omit-frame-pointer"
    if [ ! -f build-tsan/build.ninja ]; then
        cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DQV_BENCH=OFF \
            "-DCMAKE_C_FLAGS_SANITIZE=-O1 -g1 $flags" "-DCMAKE_CXX_FLAGS_SANITIZE=-O1 -g1 $flags" \
            "-DCMAKE_EXE_LINKER_FLAGS_SANITIZE=$flags" "-DCMAKE_SHARED_LINKER_FLAGS_SANITIZE=$flags"
    fi
    stage "thread sanitizer build"
    cmake --build build-tsan -j "${QV_JOBS:-3}" --target quillore demo_disc demo_stage demo_models
    stage "thread sanitizer runs"
    rm -rf build-tsan/races
    mkdir -p build-tsan/races
    local passed=0 failed=0 mode renderer run user warnings status name made
    for mode in console:classic modern:d3d11 advanced:d3d12; do
        renderer="${mode#*:}"
        mode="${mode%%:*}"
        user="$(mktemp -d)"
        # A cache folder beside the program keeps the bakes in the tree; the first run has none.
        rm -rf build-tsan/cache
        mkdir -p build-tsan/cache
        for run in first second; do
            name="build-tsan/races/$mode-$run"
            status=0
            # A frame takes about half a second under the sanitizer, and the world's build many
            # times its usual time: the ground is waited for up to 20 minutes. The advanced mode's
            # shadow memory grows past 11 GB, more than a shared machine has to spare: past 6 GB
            # the sanitizer forgets what it saw so far and goes on (a race whose two sides fall
            # on either side of that moment goes unseen).
            SDL_FRAMEBUFFER_ACCELERATION=0 \
            TSAN_OPTIONS="log_path=$PWD/$name:halt_on_error=0:second_deadlock_stack=1:memory_limit_mb=6144:suppressions=$PWD/tools/tsan.supp" \
                tools/demo_world_run --build build-tsan --mode "$mode" --renderer "$renderer" \
                --seconds 60 --wait 1200 --port "${QV_PORT:-17481}" --user-dir "$user" >"$name.out" 2>&1 || status=$?
            cp build-tsan/quillore.log "$name.log" 2>/dev/null || true
            warnings=$(cat "$name".[0-9]* 2>/dev/null | grep -c "^WARNING: ThreadSanitizer" || true)
            # Under the sanitizer the race runs a few frames a second: the last frame's counts
            # (in the .out, and tools/demo_world_run's status) may be 0 while the world was
            # made, so they are told, not required.
            made=no
            if [ "$mode" = console ] || grep -q "^the ground drawn " "$name.out"; then
                made=yes
            fi
            echo "[tsan] $mode ($renderer) $run run: $warnings warnings, $(tail -n 1 "$name.out"), world made: $made," \
                "demo_world_run status $status"
            grep -h "^\[ground\]" "$name.log" 2>/dev/null | sed 's/^/[tsan]   /' || true
            if [ "$warnings" -eq 0 ] && grep -q "^exit 0$" "$name.out" && [ "$made" = yes ]; then
                passed=$((passed + 1))
            else
                failed=$((failed + 1))
            fi
        done
        rm -rf "$user"
    done
    echo "tsan: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
    run)
        setup
        # The program, the demo disc it boots and the demo title's folder beside it (its stage and models).
        build quillore demo_disc demo_stage demo_models
        exec build/quillore "$@"
        ;;
    test)
        setup
        stage "format"
        format_check
        # The optimised tree makes what the sanitizer run does not: the program as it ships, the
        # demo disc it boots and the benchmarks. Every test runs once, in the checked tree.
        stage "build"
        build quillore demo_disc qv_benchmarks
        # The tests open windows only through the off-screen driver and sound only through the dummy one.
        export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
        export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
        sanitizer_test
        # A smoke run of every harness: on two cores their 5 s each take about three minutes;
        # the deep runs are ./build.sh fuzz's.
        fuzz_all 5 smoke
        ;;
    tsan)
        setup
        tsan_runs
        ;;
    fuzz)
        setup
        fuzz_all "${1:-60}" corpus
        ;;
    *)
        echo "usage: ./build.sh run [options] | ./build.sh test | ./build.sh fuzz [seconds] | ./build.sh tsan" >&2
        exit 2
        ;;
esac
