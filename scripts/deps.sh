#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and test, when they are missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libassimp-dev libstb-dev
  libmeshoptimizer-dev libtinygltf-dev
  clang libclang-rt-dev
  # Benchmark-only: the side-by-side whole-export figures of bench/ (bench/README.md).
  gltfpack hyperfine
)
# Node.js and npm run the glTF validator of the tests; a Node.js from elsewhere that brings
# its own npm is kept.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The Khronos glTF validator (npm package gltf-validator) for the tests of `tz2 gltf`,
# installed into tools/gltf-validator/ from its lock file, never globally.
validator="$(dirname "$0")/../tools/gltf-validator"
if [ ! -f "$validator/node_modules/gltf-validator/package.json" ]; then
  echo "Installing the glTF validator into tools/gltf-validator"
  (cd "$validator" && npm ci --no-audit --no-fund --loglevel=error)
fi
