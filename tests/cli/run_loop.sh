#!/usr/bin/env bash
# Tool runs one after another in a shell loop, every third one interrupted with SIGINT (as
# Ctrl+C would) at a random moment: after each run, whether it finished or was interrupted,
# the output folder holds nothing but the output itself and TMPDIR holds nothing at all.
#   run_loop.sh CLI RUNS SEED PICTURE-OR-FOLDER...
set -uo pipefail
cli=${1:?usage: run_loop.sh CLI RUNS SEED PICTURE-OR-FOLDER...}
runs=${2:?}
RANDOM=${3:?}
shift 3

pictures=()
for given in "$@"; do
  if [[ -d $given ]]; then
    while IFS= read -r -d '' f; do pictures+=("$f"); done \
      < <(find "$given" -type f \( -iname '*.bmp' -o -iname '*.jpg' -o -iname '*.jpeg' \) -print0 | sort -z)
  elif [[ -f $given ]]; then
    pictures+=("$given")
  fi
done
((${#pictures[@]})) || { echo "run loop: FAILED: no pictures"; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/glyphweave-loop.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/out" "$scratch/tmp"
formats=(text cp1252 ansi html)
sent=0 interrupted=0 failed=0
for ((i = 1; i <= runs; i++)); do
  picture=${pictures[RANDOM % ${#pictures[@]}]}
  format=${formats[RANDOM % 4]}
  # A background job of a script starts with SIGINT ignored (and so does everything under a
  # caller that ignores it): the run is given it at its default, or no interrupt would land.
  TMPDIR=$scratch/tmp env --default-signal=INT \
    "$cli" --seed 1 -f "$format" -o "$scratch/out/art.txt" "$picture" 2>"$scratch/err" &
  pid=$!
  if ((i % 3 == 0)); then
    sleep "0.00$((RANDOM % 10))"
    kill -INT "$pid" 2>/dev/null && sent=$((sent + 1))
  fi
  wait "$pid"
  status=$?
  ((status == 130)) && interrupted=$((interrupted + 1))
  # 0, a refused picture (1), or death by the interrupt (130); anything else is a fault.
  # A sanitizer's report also ends a run with 1: told apart by its text.
  if ((status != 0 && status != 1 && status != 130)) || grep -qE 'Sanitizer|runtime error' "$scratch/err"; then
    echo "run loop: FAILED: run $i ($format $picture) ended with $status: $(cat "$scratch/err")"
    failed=1
  fi
  left=$(ls -A "$scratch/out" | grep -vx 'art.txt')
  spooled=$(ls -A "$scratch/tmp")
  if [[ -n $left || -n $spooled ]]; then
    echo "run loop: FAILED: run $i ($format $picture, status $status) left: $left $spooled"
    failed=1
  fi
  ((failed)) && exit 1
done
echo "run loop: $runs runs over ${#pictures[@]} pictures, SIGINT sent to $sent, $interrupted ended by it, nothing left behind"
