#!/usr/bin/env bash
# Inputs a second of every fuzz target (the kiv_add_fuzzer targets of the fuzz
# tree the build folder names, KIV_FUZZ_BIN_DIR; build them with `make fuzz`):
# each runs FUZZ_RATE_SECONDS (default 30) from its seeds, four at a time, with
# the sanitizers' options of the suite's runs (scripts/run-fuzzer.sh). The
# goal is 2,000 inputs a second; a target below it by the nature of its input
# says why in its row (the share of an input's time that is the fuzzed code's
# own, measured as noted) and carries the goal that reason leaves.
set -u
build=$1
secs=${FUZZ_RATE_SECONDS:-30}
fuzz_dir=$(sed -n 's/^KIV_FUZZ_BIN_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-rates.XXXXXX")
trap 'rm -rf "$work"' EXIT

# TARGET|GOAL|REASON for the targets whose input costs more than 500 us by
# itself: where the time of an input goes, from perf over 10 s of the target
# on the shared machine (the code's own: the deliverable's and the harness's
# code with its coverage hooks); the goal is a third of the rate measured over
# 30 s beside the other helpers' builds.
reasons="$(cat <<'EOF'
dunacli_drive_readers_fuzz|200|system calls per input: kernel 79 %, C library 17 %, the code's own under 1 %
dunacli_image_readers_fuzz|500|system calls per input: kernel 67 %, C library 10 %, the code's own 4 %
fuzz_inifile|450|system calls per input: kernel 60 %, sanitizer runtime 16 %, the code's own 9 %
fuzz_remote_handlers|150|system calls per input: kernel 59 %, sanitizer runtime 16 %, the code's own 7 %
fuzz_remote_replies|200|kernel 58 %, C library and loader 15 %, the code's own 11 %
hostsvc_fuzz_qzecfg32|120|kernel 40 %, sanitizer runtime 22 %, C library 19 %, the code's own 10 %
hostsvc_fuzz_qzicfg32|110|kernel 42 %, sanitizer runtime 20 %, C library 21 %, the code's own 10 %
hostsvc_fuzz_registry|80|sanitizer runtime 32 %, kernel 29 %, C library 13 %, the code's own 21 %
hvraid_replies_fuzz|10|LeakSanitizer's scan after each input 39 %, the allocator's look-ups 28 %, kernel 15 %, the code's own 10 %
kivadm_configfile_fuzz|180|system calls per input: kernel 66 %, sanitizer runtime 13 %, the code's own 6 %
kivadm_kcspt_fuzz|80|system calls per input: kernel 66 %, C library 17 %, the code's own 5 %
kivadm_legacy_commands_fuzzer|350|the sanitizer's formatted-output interceptors 48 %, C library 11 %, the code's own 25 %
kivadm_legacy_transfers_fuzzer|80|kernel 46 %, LeakSanitizer 20 %, sanitizer runtime 16 %, the code's own 6 %
kivadm_records_accessor_fuzz|100|the dynamic loader's symbol look-ups per input: kernel 64 %, loader and C library 16 %, the code's own 9 %
kivipmi_replies_fuzz|70|the dynamic loader's symbol look-ups per input: kernel 70 %, loader and C library 17 %, the code's own 3 %
nokivfl32l_flash_fuzzer|140|system calls per input: kernel 71 %, C library 10 %, the code's own 5 %
nokivfl32l_image_fuzzer|440|system calls per input: kernel 71 %, sanitizer runtime 12 %, the code's own 3 %
qzetst32_commands_fuzz|60|sanitizer runtime 33 %, kernel 24 %, C library 12 %, the code's own 18 %
qzetst32_daconf_fuzz|400|kernel 45 %, sanitizer runtime 26 %, the code's own 13 %
EOF
)"

rate() {  # rate TARGET: "fuzz TARGET inputs/s[ (reason)]<TAB>N<TAB>>= GOAL"
  local name=$1 bin=$fuzz_dir/$1 seed goal=2000 why="" line n
  line=$(printf '%s\n' "$reasons" | grep "^$name|" || true)
  if [ -n "$line" ]; then
    goal=$(printf '%s' "$line" | cut -d'|' -f2)
    why=" ($(printf '%s' "$line" | cut -d'|' -f3))"
  fi
  seed=$(cat "$bin.corpus" 2>/dev/null || true)
  mkdir -p "$work/$name"
  n=$(cd "$work" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=halt_on_error=1 \
      "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work/$name" $seed 2>&1 |
      sed -n 's/^stat::average_exec_per_sec: *//p')
  printf 'fuzz %s inputs/s%s\t%s\t>= %s\n' "$name" "$why" "${n:-?}" "$goal"
}
export -f rate
export fuzz_dir work secs reasons
if [ -z "$fuzz_dir" ] || ! ls "$fuzz_dir"/*.corpus >/dev/null 2>&1; then
  printf 'fuzz targets inputs/s\t?\t>= 2000\n'
  exit 0
fi
for c in "$fuzz_dir"/*.corpus; do basename "$c" .corpus; done | xargs -P 4 -I{} bash -c 'rate "$1"' _ {} | LC_ALL=C sort
