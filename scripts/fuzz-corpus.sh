#!/usr/bin/env bash
# Makes the fuzzers' seed corpus in DIR (default build-fuzz/corpus), one folder per target:
#   fuzz_scene_export  the example scenes, and the small shared test models imported into
#                      scenes (below 128 kB: a seed is exported thousands of times)
#   fuzz_tz2_reader    the examples and every imported model exported to TZ2 files
#   fuzz_scene_binary  the same scenes as the packed scene document the importer's child
#                      hands back (below 128 kB), made by build-fuzz/fuzz/fuzz_scene_seeds
#                      (scripts/fuzz.sh builds it)
#   fuzz_ini           the host's physique.ini and an exporter options file
#   fuzz_exchange_payloads  an editor faces answer, a lighting mesh and an objects answer,
#                      and the meshes stream `tz2 exchange` sends for the example crate
# The scenes and files are made with the regular build's tz2 (build/stage/bin/tz2) when it
# is there; without it the corpus holds the examples and the ini files only. Existing seeds
# are kept (a fuzzer adds what it finds to its folder).
#   scripts/fuzz-corpus.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-fuzz/corpus}
mkdir -p "$out/fuzz_scene_export" "$out/fuzz_tz2_reader" "$out/fuzz_scene_binary" "$out/fuzz_ini" "$out/fuzz_exchange_payloads"
cp examples/*.scene.json "$out/fuzz_scene_export/"
seeds=build-fuzz/fuzz/fuzz_scene_seeds
# Scene files as packed scene documents (a scene the seed maker refuses is named and skipped).
packed() {
  [ -x "$seeds" ] || return 0
  local dir
  dir=$(mktemp -d)
  "$seeds" "$@" "$dir" || true
  find "$dir" -name '*.bin' -size -128k -exec cp {} "$out/fuzz_scene_binary/" \;
  rm -rf "$dir"
}
packed examples/*.scene.json
cp host/standalone/plugcfg/physique.ini "$out/fuzz_ini/"
printf '; options\r\n[TZ2EXPORT OPTIONS]\r\nExportHidden=0\r\nScale=100.000000\r\nTZ2ViewPath="C:\\Games\\_TZ2View.exe"\r\n\r\n[other]\r\nk = " v "\r\n' \
  >"$out/fuzz_ini/options.ini"
# Level editor payloads (little-endian): one face with one material; a preset table, a mesh of
# one face on preset slot 0 and the end; a material table, that mesh and the end.
payloads=$out/fuzz_exchange_payloads
face124() { head -c 120 /dev/zero; printf '\xff\xff\xff\x7f'; }
{ printf '\x01\x00'; head -c 66 /dev/zero; printf '\x01\x00\x00\x00Wood\x00wood.tga\x00'; } >"$payloads/faces.bin"
{ printf '\x02\x00\x00\x00\x01\x00\x00\x00\x02lm.tga\x00\x01\x00\x00\x00Wall\x00\x01\x00\x00\x00'; face124
  printf '\x00\x00\x00\x00'; } >"$payloads/lighting.bin"
{ printf '\x03\x00\x00\x00\x01\x00\x00\x00Brick\x00\x01brick.tga\x00\x01\x00\x00\x00Wall\x00\x01\x00\x00\x00'; face124
  printf '\x00\x00\x00\x00'; } >"$payloads/objects.bin"

tz2=build/stage/bin/tz2
[ -x "$tz2" ] || { echo "fuzz-corpus: no $tz2, seeds from the examples only"; exit 0; }
models=${TZ2_MODELS_DIR:-../shared/models}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/plugcfg"
mkdir "$home/plugins"
for m in build/stage/plugins/*; do ln -s "$PWD/$m" "$home/plugins/"; done
cp host/standalone/plugcfg/physique.ini "$home/plugcfg/"
export TZ2_HOME=$home
"$tz2" exchange to-editor examples/crate.scene.json --select Crate --keep --stream-out "$payloads/crate-meshes.bin" \
  >/dev/null 2>&1 || true
scenes=$home/scenes
mkdir -p "$scenes"
cp examples/*.scene.json "$scenes/"
for model in gltf/simple_skin.gltf gltf/CesiumMan.glb x/anim_test.x fbx/3dsmax_box/box.FBX \
             fbx/cubes_with_mirroring_and_pivot.fbx fbx/animation_with_skeleton.fbx; do
  [ -f "$models/$model" ] || continue
  name=$(basename "$model" | tr '.' '_')
  "$tz2" import "$models/$model" -o "$scenes/$name.scene.json" 2>/dev/null || true
done
find "$scenes" -name '*.scene.json' -size -128k -exec cp {} "$out/fuzz_scene_export/" \;
packed "$scenes"/*.scene.json
for scene in "$scenes"/*.scene.json; do
  name=$(basename "$scene" .scene.json)
  "$tz2" export "$scene" -o "$out/fuzz_tz2_reader/$name.tz2" --no-preview --all --yes --animation --lod \
    >/dev/null 2>&1 || true
  "$tz2" export "$scene" -o "$out/fuzz_tz2_reader/$name-static.tz2" --no-preview --all --yes --no-animation \
    --no-lod >/dev/null 2>&1 || true
done
echo "fuzz-corpus: $(ls "$out/fuzz_scene_export" | wc -l) scenes, $(ls "$out/fuzz_tz2_reader" | wc -l) TZ2 files," \
  "$(ls "$out/fuzz_scene_binary" | wc -l) packed scenes, $(ls "$out/fuzz_ini" | wc -l) ini files, $(ls "$payloads" | wc -l) payloads in $out"
