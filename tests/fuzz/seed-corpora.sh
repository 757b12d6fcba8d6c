#!/usr/bin/env bash
# Seeds each fuzz target's corpus folder from the shipped files and the small seeds beside this
# script (tests/fuzz/seeds/<target>/). Existing corpus entries are kept.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:?usage: seed-corpora.sh CORPUS_DIR}"
seed() {  # seed TARGET FILE...
  local target="$1"; shift
  mkdir -p "$out/$target"
  for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$out/$target/$(basename "$(dirname "$f")")-$(basename "$f")"; done
  return 0
}
for t in "$root"/tests/fuzz/seeds/*/; do
  seed "$(basename "$t")" "$t"*
done
seed fuzz_level_file "$root/resources/Json/save.json"
seed fuzz_level_sources "$root"/resources/levels/*.txt
seed fuzz_input_script "$root"/resources/scripts/*.txt
