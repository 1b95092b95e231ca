#!/usr/bin/env bash
# Exports a fixed corpus with `tz2 export` into a folder of your choice, so that two builds
# can be compared byte for byte (diff -r OLD NEW):
#   - every shared model (../shared/models, read in place) with and without levels of detail,
#     with and without animation, with and without skeleton levels, and two-sided;
#   - the example scene;
#   - generated grids and spheres (bench/MeshGen.cpp) of 200 to 60000 faces, static and
#     skinned, with and without seams, written as .glb into OUT/meshes.
# Each export runs with every option given on the command line and in a fresh host folder of
# its own (TZ2_HOME), so no option stored by an earlier run reaches it. OUT/results lists
# each export's exit status and the messages it printed.
#
#   bench/export-corpus.sh OUT [STAGE]
#
# STAGE is the staged build to run (default build/stage: bin/tz2 and plugins/); the
# generator is $MESHGEN (default build/bench/tz2_meshgen). No model is copied into the
# project.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: export-corpus.sh OUT [STAGE]}"
stage="$(cd "${2:-$root/build/stage}" && pwd)"
meshgen="${MESHGEN:-$root/build/bench/tz2_meshgen}"
models="${TZ2_MODELS_DIR:-$root/../shared/models}"
mkdir -p "$out/meshes"
out="$(cd "$out" && pwd)"
: > "$out/results"

homes="$(mktemp -d)"
trap 'rm -rf "$homes"' EXIT

# export NAME MODEL FLAGS...: one export into OUT/NAME.tz2, in a fresh host folder.
export_one() {
  local name="$1" model="$2"
  shift 2
  local home="$homes/$name"
  mkdir -p "$home/plugins" "$home/plugcfg"
  for m in "$stage"/plugins/*; do
    case "$m" in *.ini) ;; *) ln -s "$m" "$home/plugins/" ;; esac
  done
  printf '[BulgeEditorState]\nUSE_2.2_RIGID_DEFORMATIONS=Yes\n' > "$home/plugcfg/physique.ini"
  local status=0
  LD_LIBRARY_PATH="$stage/bin" TZ2_HOME="$home" "$stage/bin/tz2" export "$model" -o "$out/$name.tz2" --yes --no-preview \
    --scale 100 --quality 3 --all --no-hidden "$@" > "$home/log" 2>&1 || status=$?
  { echo "== $name: status $status"; sed "s|$home|HOME|g; s|$out|OUT|g; s|$models|MODELS|g" "$home/log"; } >> "$out/results"
  rm -rf "$home"
}

# The option sets every model is exported with.
variants=(
  "base:--no-lod --no-animation --one-sided --no-skeleton-lod"
  "lod:--lod --no-animation --one-sided --no-skeleton-lod"
  "anim:--no-lod --animation --one-sided --no-skeleton-lod"
  "anim-lod:--lod --animation --one-sided --no-skeleton-lod"
  "anim-lod-skel:--lod --animation --one-sided --skeleton-lod"
  "two-sided:--lod --animation --two-sided --skeleton-lod"
)

export_variants() {
  local name="$1" model="$2"
  for v in "${variants[@]}"; do
    # shellcheck disable=SC2086
    export_one "$name.${v%%:*}" "$model" ${v#*:}
  done
}

for model in fbx/3dsmax_box/box.FBX fbx/animation_with_skeleton.fbx fbx/cubes_with_mirroring_and_pivot.fbx \
  gltf/CesiumMan.glb gltf/ClearCoatTest/ClearCoatTest.gltf gltf/simple_skin.gltf \
  spider/spider.fbx spider/spider.obj x/BCN_Epileptic.X x/anim_test.x; do
  name="$(echo "$model" | tr '/' '_')"
  export_variants "$name" "$models/$model"
done

export_variants example_crate "$root/examples/crate.scene.json"

for kind in grid sphere; do
  for faces in 200 1000 5000 14792 30000 60000; do
    for look in plain seams; do
      for skin in static skinned; do
        glb="$out/meshes/$kind-$faces-$look-$skin.glb"
        flags=()
        [ "$look" = seams ] && flags+=(--seams)
        [ "$skin" = skinned ] && flags+=(--skinned)
        "$meshgen" "$kind" "$faces" "$glb" "${flags[@]}"
        export_variants "$kind-$faces-$look-$skin" "$glb"
      done
    done
  done
done
echo "Exported $(ls "$out"/*.tz2 | wc -l) files into $out"
