#!/usr/bin/env bash
# Benchmark rows of rovcli serving a 256 MiB image to the simulated
# controller, over plain TCP and over TLS, each against a minimal sender of the
# same transport pulled by the same peer the same way (build/bin/rovcli_bench,
# all four runs alternated five times in this invocation): each row's value is
# the five rounds' ratios, judged on their median; beside them the highest
# round of rovcli's CPU per GiB over the minimal sender's.
#   rovcli.sh BUILD_DIR    prints measure<TAB>value<TAB>goal lines
set -eu
build=$1
out=$("$build/bin/rovcli_bench" 256)
rounds() { printf '%s\n' "$out" | sed -n "s/^rounds $1: //p"; }
plain=$(rounds "plain throughput")
tls=$(rounds "tls throughput")
cpu_plain=$(rounds "plain cpu")
cpu_tls=$(rounds "tls cpu")
switches=$(rounds "plain voluntary context switches of rovcli")
switches_base=$(rounds "plain voluntary context switches of the minimal sender")
[ -n "$plain" ] && [ -n "$tls" ] && [ -n "$cpu_plain" ] && [ -n "$cpu_tls" ] || { printf '%s\n' "$out" >&2; exit 1; }
highest() { printf '%s\n' $1 | sort -g | tail -1; }
printf 'rovcli 256 MiB image, plain TCP: throughput ratio to a minimal plain sender (5 alternated rounds)\t%s\t>= 0.85\n' "$plain"
printf 'rovcli 256 MiB image, TLS: throughput ratio to a minimal TLS sender (5 alternated rounds)\t%s\t>= 0.85\n' "$tls"
printf 'rovcli 256 MiB image, plain TCP: CPU per GiB, ratio to the minimal plain sender (5 alternated rounds)\t%s\t<= 1.3\n' "$cpu_plain"
printf 'rovcli 256 MiB image, plain TCP: the highest round of that CPU ratio\t%s\t<= 1.6\n' "$(highest "$cpu_plain")"
printf 'rovcli 256 MiB image, TLS: CPU per GiB, ratio to the minimal TLS sender (5 alternated rounds)\t%s\t<= 1.3\n' "$cpu_tls"
printf 'rovcli 256 MiB image, plain TCP: voluntary context switches of rovcli (5 rounds)\t%s\t-\n' "$switches"
printf 'rovcli 256 MiB image, plain TCP: voluntary context switches of the minimal sender (5 rounds)\t%s\t-\n' \
  "$switches_base"
