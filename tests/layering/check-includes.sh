#!/usr/bin/env bash
# Includes point down the layers: engine <- sdk <- plugin <- game <- app. A file of a layer may
# include its own layer and the layers below it; tools/, tests/ and bench/ stand above them all
# and may include anything, but nothing in a layer includes them.
#
#   check-includes.sh [ROOT]      (default: the tree this script is in)
#
# Prints one line per include that runs upward,
#   game/X.cpp:12: "app/App.h" runs upward: game may include engine, sdk, plugin, game
# and exits 1 when there is any; 0 when every include points down.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
root="$(cd "$root" && pwd)"
layers=(engine sdk plugin game app)
tops=(tools tests bench)

# The rank of a top-level folder: its place in the layers, above them all for tools, tests and
# bench; anything else (system and library headers) has none.
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
for top in "${tops[@]}"; do rank[$top]=${#layers[@]}; done

allowed() {  # the layers a file of rank $1 may include, for the message
    local out="" i
    for ((i = 0; i <= $1; i++)); do out+="${out:+, }${layers[$i]}"; done
    echo "$out"
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
bad=0
for ((r = 0; r < ${#layers[@]}; r++)); do
    layer="${layers[$r]}"
    [[ -d "$root/$layer" ]] || continue
    # grep -Z ends the file name with a NUL, then "line:text".
    while IFS= read -r -d '' file && IFS= read -r rest; do
        n="${rest%%:*}"
        line="${rest#*:}"
        [[ "$line" =~ $include_re ]] || continue
        quote="${BASH_REMATCH[1]}"
        header="${BASH_REMATCH[2]}"
        target="$header"
        # A quoted include is looked for beside the file first, as the compiler does.
        if [[ "$quote" == '"' && -e "${file%/*}/$header" ]]; then
            target="$(realpath -m "${file%/*}/$header")"
            target="${target#"$root"/}"
        fi
        top="${target%%/*}"
        [[ "$top" == "$target" ]] && continue  # no folder: a system or library header
        if [[ -n "${rank[$top]:-}" ]] && ((rank[$top] > r)); then
            echo "${file#"$root"/}:$n: \"$header\" runs upward: $layer may include $(allowed "$r")"
            bad=1
        fi
    done < <(grep -rnZE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inl' \
                 '^[[:space:]]*#[[:space:]]*include' "$root/$layer" | sort)
done
exit "$bad"
