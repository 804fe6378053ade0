#!/usr/bin/env bash
# Inputs a second of the fuzz targets whose inputs once paid for set-up
# (tables, files, processes): each runs 3 seconds from its seeds, four at a
# time, as the suite runs it. The fuzzers come from the fuzz tree the build
# folder names (KIV_FUZZ_BIN_DIR; build them with `make fuzz`).
set -u
build=$1
fuzz_dir=$(sed -n 's/^KIV_FUZZ_BIN_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
targets="kivpassthru_fuzz kivpowersd_reply_fuzz nvmedevlib_drive_api_fuzz hostsvc_fuzz_registry kivext_unpack_fuzz
kivipmi_raw_fuzz kivadm_legacy_transfers_fuzzer kivipmi_system_fuzz qzetst32_commands_fuzz hostsvc_fuzz_qzecfg32
hostsvc_fuzz_qzicfg32 hvraid_replies_fuzz"
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-rates.XXXXXX")
trap 'rm -rf "$work"' EXIT
rate() {  # rate TARGET: "fuzz TARGET inputs/s<TAB>N<TAB>>= 2000"
  local bin=$fuzz_dir/$1 seed
  if [ ! -x "$bin" ]; then
    printf 'fuzz %s inputs/s\t?\t>= 2000\n' "$1"
    return
  fi
  seed=$(cat "$bin.corpus" 2>/dev/null || true)
  mkdir -p "$work/$1"
  n=$(cd "$work" && "$bin" -max_total_time=3 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work/$1" $seed 2>&1 |
      sed -n 's/^stat::average_exec_per_sec: *//p')
  printf 'fuzz %s inputs/s\t%s\t>= 2000\n' "$1" "${n:-?}"
}
export -f rate
export fuzz_dir work
printf '%s\n' $targets | xargs -P 4 -I{} bash -c 'rate "$1"' _ {} | LC_ALL=C sort
