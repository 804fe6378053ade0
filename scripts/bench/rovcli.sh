#!/usr/bin/env bash
# Benchmark rows of rovcli serving a 256 MiB image to the simulated
# controller, over plain TCP and over TLS, each against a minimal sender of the
# same transport pulled by the same peer the same way (build/bin/rovcli_bench,
# all four runs alternated five times in this invocation, medians), and
# rovcli's CPU per GiB against the minimal sender's.
#   rovcli.sh BUILD_DIR    prints measure<TAB>value<TAB>goal lines
set -eu
build=$1
out=$("$build/bin/rovcli_bench" 256)
plain=$(printf '%s\n' "$out" | sed -n 's/^rovcli over plain TCP:.*ratio \([0-9.]*\)$/\1/p')
tls=$(printf '%s\n' "$out" | sed -n 's/^rovcli over TLS:.*ratio \([0-9.]*\)$/\1/p')
cpu_plain=$(printf '%s\n' "$out" | sed -n 's/^rovcli CPU per GiB over plain TCP: cpu ratio \([0-9.]*\)$/\1/p')
cpu_tls=$(printf '%s\n' "$out" | sed -n 's/^rovcli CPU per GiB over TLS: cpu ratio \([0-9.]*\)$/\1/p')
[ -n "$plain" ] && [ -n "$tls" ] && [ -n "$cpu_plain" ] && [ -n "$cpu_tls" ] || { printf '%s\n' "$out" >&2; exit 1; }
printf 'rovcli 256 MiB image, plain TCP: throughput ratio to a minimal plain sender (median of 5 alternated)\t%s\t>= 0.85\n' "$plain"
printf 'rovcli 256 MiB image, TLS: throughput ratio to a minimal TLS sender (median of 5 alternated)\t%s\t>= 0.85\n' "$tls"
printf 'rovcli 256 MiB image, plain TCP: CPU per GiB, ratio to the minimal plain sender (median of 5)\t%s\t<= 1.3\n' "$cpu_plain"
printf 'rovcli 256 MiB image, TLS: CPU per GiB, ratio to the minimal TLS sender (median of 5)\t%s\t<= 1.3\n' "$cpu_tls"
