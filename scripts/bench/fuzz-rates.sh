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
# code with its coverage hooks); the goal is a third of the lower rate of two
# runs over 30 s beside the other helpers' builds.
reasons="$(cat <<'EOF'
dunacli_redirect_fuzz|50|a TLS handshake and the medium's thread per input: sanitizer runtime 35 % most of it the allocator serving the TLS library, TLS library 32 %, kernel 20 %, C library 8 %, the code's own under 1 %
fuzz_inifile|370|system calls per input: kernel 71 %, sanitizer runtime 10 %, C library 7 %, the code's own 7 %
fuzz_remote_replies|530|kernel 62 %, C library and loader 20 %, sanitizer runtime 11 %, the code's own 4 %
fuzz_remote_tls|40|a TLS 1.3 handshake per input, both ends in the TLS library: sanitizer runtime 34 % most of it the allocator serving the TLS library, TLS library 33 %, kernel 21 %, C library 8 %, the code's own under 1 %
hostsvc_fuzz_qzecfg32|310|kernel 42 %, sanitizer runtime 19 %, C library 19 %, the code's own 10 %
hostsvc_fuzz_qzicfg32|370|kernel 45 %, C library 19 %, sanitizer runtime 18 %, the code's own 9 %
hostsvc_fuzz_registry|210|sanitizer runtime 32 %, kernel 30 %, C library 14 %, the stand-in libraries 5 %, the code's own 16 %
hvraid_replies_fuzz|10|LeakSanitizer's scan after each input 55 %, the rest of the sanitizer runtime 13 %, kernel 9 %, the code's own 19 %; and a third of the time waiting at each close for the library's thread to end its 10 ms pause
kivadm_configapply_fuzz|260|config -f with -p rewrites the file and syncs it for each input: kernel 41 %, sanitizer runtime 11 %, libFuzzer 8 %, C library 6 %, the code's own 32 % (18 of it coverage hooks)
kivadm_configfile_fuzz|100|system calls per input: kernel 71 %, sanitizer runtime 11 %, C library 8 %, the code's own 5 %
kivadm_kcspt_fuzz|150|system calls per input: kernel 64 %, C library 18 %, sanitizer runtime 7 %, the code's own 5 %
kivadm_legacy_cmdline_fuzzer|460|the fake library's 495 object answers set per input and the commands' comparisons: the code's own 40 % with its coverage hooks 24 %, sanitizer runtime 33 %, kernel 16 %, C library 7 %
kivadm_legacy_tcp_fuzzer|270|a loopback TCP connection and a login per request: kernel 71 %, C library 10 %, sanitizer runtime 7 %, the code's own 5 %
kivadm_legacy_tls_fuzzer|20|a TLS handshake per request, the controller closing behind each reply: sanitizer runtime 37 % most of it the allocator serving the TLS library, TLS library 35 %, kernel 16 %, C library 8 %, the code's own under 1 %
kivadm_legacy_transfers_fuzzer|220|the XML session mode's allocations: the sanitizer allocator's look-ups 41 %, LeakSanitizer's scans 29 %, kernel 21 %, the code's own 3 %
kivadm_records_accessor_fuzz|170|the dynamic loader's symbol look-ups per input: kernel 63 %, loader and C library 15 %, sanitizer runtime 6 %, the code's own 9 %
kivipmi_replies_fuzz|180|the dynamic loader's symbol look-ups per input: kernel 68 %, loader and C library 18 %, sanitizer runtime 7 %, the code's own 2 %
nokivfl32l_flash_fuzzer|660|system calls per input: kernel 56 %, C library 15 %, sanitizer runtime 13 %, zlib 3 %, the code's own 6 %
nokivfl32l_image_fuzzer|410|system calls per input: kernel 75 %, sanitizer runtime 11 %, C library 9 %, the code's own 2 %
qzetst32_commands_fuzz|40|sanitizer runtime 34 %, kernel 21 %, libFuzzer 12 %, C library 12 %, the stand-in libraries 4 %, the code's own 17 %
qzetst32_daconf_fuzz|260|kernel 43 %, sanitizer runtime 25 %, C library 10 %, the code's own 12 %
rovcli_fuzz_session|40|a TCP connection, a TLS 1.3 handshake and the session's threads per input: sanitizer runtime 28 %, kernel 26 %, TLS library 24 %, C library 8 %, the code's own 2 %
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
