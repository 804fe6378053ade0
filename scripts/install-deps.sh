#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt and */packages.txt that are
# not installed yet. Does nothing when everything is present.
set -eu
cd "$(dirname "$0")/.."
want=$(cat packages.txt */packages.txt sim/*/packages.txt 2>/dev/null | sed -e 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in $want; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
