#!/usr/bin/env bash
# Installs what the peer comparison needs and the project itself does not:
# the independent finite-element program it compares against and Python's
# HDF5 and array packages to read both programs' results. Debian packages
# only; run once before cantilever.py.
set -euo pipefail
PACKAGES=(calculix-ccx python3-h5py python3-numpy time)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
