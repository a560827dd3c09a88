#!/usr/bin/env bash
# Builds the command-line fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it
# for a bounded time. Not part of CI. Usage: fuzz/run.sh [SECONDS=600] [BUILD-DIR=build]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=${2:-$top/build}
[ -f "$build/generated/qarn/buildconfig.h" ] || { echo "fuzz: configure $build first (scripts/build.sh)" >&2; exit 1; }
out="$build/fuzz"
mkdir -p "$out/corpus"
sources=("$top"/src/qarn-daemon/command.cpp "$top"/src/qarn-daemon/commands.cpp "$top"/src/qarn-daemon/commands/*.cpp
         "$top"/src/qarn-daemon/childprocess.cpp "$top"/src/qarn-daemon/childenvironment.cpp "$top"/src/qarn-daemon/commandthread.cpp "$top"/src/qarn-daemon/log.cpp
         "$top"/src/qarn-daemon/platform.cpp "$top"/src/qarn-daemon/daemonoptions.cpp "$top"/src/qarn-daemon/sessionlist.cpp
         "$top"/src/qarn-daemon/sessionbase.cpp)
echo "fuzz: building $out/fuzz_commands"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DBOOST_LOG_DYN_LINK -I"$top/src" -I"$build/generated" \
    "$top/fuzz/fuzz_commands.cpp" "${sources[@]}" \
    -lboost_log -lboost_log_setup -lboost_filesystem -lboost_thread -lpthread -o "$out/fuzz_commands"
# Seeds: the request forms the GUI and the daemon send.
printf '1,startqarn openvpn "/tmp/a b.ovpn" /tmp/p /tmp/l' >"$out/corpus/start"
printf '7,killqarn openvpn' >"$out/corpus/kill"
printf '12abc,setdns set --key 0123456789abcdef --poll --port 63345' >"$out/corpus/setdns"
printf '100000,firewall all enable killswitch 10.0.0.1:10.0.0.2 0.0.0.0 -1' >"$out/corpus/firewall"
printf '3,cleaner "/home/u/.local/share/QARN/logs"' >"$out/corpus/cleaner"
printf ' 18446744073709551615,updates check' >"$out/corpus/updates"
echo "fuzz: running for $seconds s"
"$out/fuzz_commands" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/" "$out/corpus"
