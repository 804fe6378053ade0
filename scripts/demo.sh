#!/usr/bin/env bash
# The main job against the simulated controller.
set -u
build=${1:-build}
bin=$build/bin
if [ -x "$bin/kivadm" ]; then
  echo "\$ kivadm version"
  "$bin/kivadm" version
  echo
  echo "\$ kivadm"
  "$bin/kivadm"
  true
else
  echo "kivadm is not built yet"
fi
