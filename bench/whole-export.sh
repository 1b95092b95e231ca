#!/usr/bin/env bash
# Whole-process export figures, measured side by side in one run with hyperfine: `tz2 export`
# of this build (and, with --before, of another staged build) against `gltfpack -si 0.1` on the
# same file, then a scaling table of generated grids from 5k to 60k faces. Times are the mean
# user + system CPU time of whole processes over the runs; peak memory is the maximum resident
# size of one run (/usr/bin/time). Prints Markdown tables (bench/README.md keeps them).
#
#   bench/whole-export.sh [--before STAGE] [--runs N] OUT
#
# OUT receives the generated meshes, the written files and hyperfine's CSV files. Each tz2
# build runs in a host folder of its own (TZ2_HOME), with every option on the command line.
# The shared models are read in place ($TZ2_MODELS_DIR, default ../shared/models); gltfpack
# reads glTF and OBJ only, so the FBX and X models are not compared.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
stage="$root/build/stage"
before=""
runs=10
while [ $# -gt 1 ]; do
  case "$1" in
    --before) before="$(cd "$2" && pwd)"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) break ;;
  esac
done
out="${1:?usage: whole-export.sh [--before STAGE] [--runs N] OUT}"
meshgen="${MESHGEN:-$root/build/bench/tz2_meshgen}"
models="${TZ2_MODELS_DIR:-$root/../shared/models}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# A host folder per staged build: its plug-ins linked, its own plugcfg.
home_for() {
  local home="$out/home-$1"
  rm -rf "$home"
  mkdir -p "$home/plugins" "$home/plugcfg"
  for m in "$2"/plugins/*; do
    case "$m" in *.ini) ;; *) ln -s "$m" "$home/plugins/" ;; esac
  done
  printf '[BulgeEditorState]\nUSE_2.2_RIGID_DEFORMATIONS=Yes\n' > "$home/plugcfg/physique.ini"
  echo "$home"
}
home_after="$(home_for after "$stage")"
[ -n "$before" ] && home_before="$(home_for before "$before")"

# The command line of one export by a staged build.
tz2_command() {  # STAGE HOME MODEL OUTPUT FLAGS
  echo "env LD_LIBRARY_PATH=$1/bin TZ2_HOME=$2 $1/bin/tz2 export $3 -o $4 --yes --no-preview --scale 100 --quality 3 --all --no-hidden --one-sided $5"
}

# CPU milliseconds (user + system means) of a command in hyperfine's CSV.
cpu_ms() {  # CSV NAME
  awk -F, -v name="$2" '$1 == name { printf "%.1f", ($5 + $6) * 1000 }' "$1"
}

# Peak resident size of one run, MiB.
peak_mib() {
  /usr/bin/time -f %M sh -c "$1 > /dev/null 2>&1" 2>&1 | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'
}

levels_of() {
  LD_LIBRARY_PATH="$stage/bin" "$stage/bin/tz2" info "$1" | awk '/^mesh levels/ { print $3 }'
}

echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $runs runs per command"
echo

# ---- Side by side with gltfpack ----
"$meshgen" grid 14792 "$out/grid-14792.glb"
cases=(
  "15k-face grid, all levels|$out/grid-14792.glb|--lod --no-animation --no-skeleton-lod"
  "15k-face grid, no levels|$out/grid-14792.glb|--no-lod --no-animation --no-skeleton-lod"
  "CesiumMan, animation and all levels|$models/gltf/CesiumMan.glb|--lod --animation --skeleton-lod"
  "CesiumMan, all levels, no animation|$models/gltf/CesiumMan.glb|--lod --no-animation --no-skeleton-lod"
  "spider.obj, all levels|$models/spider/spider.obj|--lod --no-animation --no-skeleton-lod"
  "simple_skin, animation and all levels|$models/gltf/simple_skin.gltf|--lod --animation --skeleton-lod"
  "ClearCoatTest (37k faces), all levels|$models/gltf/ClearCoatTest/ClearCoatTest.gltf|--lod --no-animation --no-skeleton-lod"
)
if [ -n "$before" ]; then
  echo "| Export | gltfpack -si 0.1 | tz2 before | ratio | tz2 after | ratio | peak after |"
  echo "|---|---|---|---|---|---|---|"
else
  echo "| Export | gltfpack -si 0.1 | tz2 | ratio | peak |"
  echo "|---|---|---|---|---|"
fi
i=0
for c in "${cases[@]}"; do
  IFS='|' read -r name model flags <<< "$c"
  i=$((i + 1))
  csv="$out/case-$i.csv"
  after_cmd="$(tz2_command "$stage" "$home_after" "$model" "$out/case-$i.tz2" "$flags")"
  pack_cmd="gltfpack -i $model -o $out/case-$i.glb -si 0.1"
  args=(--command-name gltfpack "$pack_cmd" --command-name after "$after_cmd")
  [ -n "$before" ] && args+=(--command-name before "$(tz2_command "$before" "$home_before" "$model" "$out/case-$i-before.tz2" "$flags")")
  hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$csv" "${args[@]}" > /dev/null 2>> "$out/hyperfine.log"
  pack="$(cpu_ms "$csv" gltfpack)"
  after="$(cpu_ms "$csv" after)"
  ratio_after="$(awk -v a="$after" -v p="$pack" 'BEGIN { printf "%.1f", a / p }')"
  peak="$(peak_mib "$after_cmd")"
  if [ -n "$before" ]; then
    was="$(cpu_ms "$csv" before)"
    ratio_before="$(awk -v a="$was" -v p="$pack" 'BEGIN { printf "%.1f", a / p }')"
    echo "| $name | $pack ms | $was ms | $ratio_before × | $after ms | $ratio_after × | $peak MiB |"
  else
    echo "| $name | $pack ms | $after ms | $ratio_after × | $peak MiB |"
  fi
done
echo

# ---- Scaling: generated grids from 5k to 60k faces, with all levels and without ----
# The number of levels is the exporter's own rule (at most 127000 indices over the levels), so
# the larger grids get fewer levels; the column without levels grows with the mesh alone.
echo "| Faces | levels written | all levels: CPU | growth | peak | no levels: CPU | growth | n log n growth |"
echo "|---|---|---|---|---|---|---|---|"
first_lod=""
first_base=""
first_n=""
for faces in 5000 10000 20000 40000 60000; do
  model="$out/grid-$faces.glb"
  "$meshgen" grid "$faces" "$model"
  lod="$(tz2_command "$stage" "$home_after" "$model" "$out/grid-$faces.tz2" "--lod --no-animation --no-skeleton-lod")"
  base="$(tz2_command "$stage" "$home_after" "$model" "$out/grid-$faces-base.tz2" "--no-lod --no-animation --no-skeleton-lod")"
  csv="$out/grid-$faces.csv"
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-csv "$csv" --command-name lod "$lod" \
    --command-name base "$base" > /dev/null 2>> "$out/hyperfine.log"
  lod_ms="$(cpu_ms "$csv" lod)"
  base_ms="$(cpu_ms "$csv" base)"
  n=$((2 * $(awk -v f="$faces" 'BEGIN { printf "%d", sqrt(f / 2) + 0.5 }') ** 2))
  if [ -z "$first_n" ]; then
    first_lod="$lod_ms"
    first_base="$base_ms"
    first_n="$n"
  fi
  growth() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
  nlogn="$(awk -v n="$n" -v m="$first_n" 'BEGIN { printf "%.1f", (n * log(n)) / (m * log(m)) }')"
  echo "| $n | $(levels_of "$out/grid-$faces.tz2") | $lod_ms ms | $(growth "$lod_ms" "$first_lod") × | $(peak_mib "$lod") MiB | $base_ms ms | $(growth "$base_ms" "$first_base") × | $nlogn × |"
done
echo
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
