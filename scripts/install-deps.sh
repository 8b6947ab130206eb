#!/usr/bin/env bash
# install-deps.sh [--fuzz|--peers] - installs the Debian packages Lexigraf needs to build, run and test (with
# --fuzz: and to fuzz; with --peers: the real benchmark text and the highlighters it is compared with); only
# what is missing.
set -euo pipefail

packages=(
    g++ make cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libpcre2-dev
    qt6-base-dev libgl1-mesa-dev
    fonts-dejavu-core
    libxml2-dev libgtksourceview-4-common
    python3 librsvg2-bin
    python3-gi gir1.2-gtksource-4 xvfb xauth
    desktop-file-utils shared-mime-info man-db dpkg-dev
)
# make fuzz only: clang and its libFuzzer runtime.
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-dev)
fi
# make bench-peers only: newLISP's modules as the text, and two other highlighters to time on it.
if [ "${1:-}" = "--peers" ]; then
    packages+=(newlisp libkf5syntaxhighlighting-tools python3-pygments)
fi

missing=()
for pkg in "${packages[@]}"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
