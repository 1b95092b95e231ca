#!/usr/bin/env bash
# Builds tz2 and the plug-in modules it loads (in build/, configured as scripts/test.sh
# configures it), exports the bundled example scene and shows what the file holds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/config.sh
tz2_configure
# The program's target builds the plug-in modules with it; the tests are left to test.sh.
cmake --build "$TZ2_BUILD" -j "$TZ2_JOBS" --target tz2
tz2="$TZ2_BUILD/stage/bin/tz2"
mkdir -p out
"$tz2" export examples/crate.scene.json -o out/crate.tz2 --yes --no-preview
"$tz2" info out/crate.tz2
"$tz2" gltf out/crate.tz2 -o out/crate.glb
echo "Wrote out/crate.glb for any glTF viewer"
