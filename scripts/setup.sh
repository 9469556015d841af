#!/usr/bin/env bash
# Installs, when missing, every Debian package that VESK needs to build and test.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  flex bison
  libhdf5-dev hdf5-tools libdeflate-dev zlib1g-dev
  liblapack-dev libblas-dev
  libopenblas0-pthread
  libarpack2-dev
  libsuitesparse-dev
  libmetis-dev
  libboost-dev libboost-math-dev
  libcereal-dev
  libfftw3-dev
  libgtest-dev googletest
  python3 python3-h5py
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
