#!/usr/bin/env bash
# The layering check on a small tree of its own: every kind of upward include is reported with
# its file, line and rule, nothing that points down is, and the check fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

put() {  # put FILE LINE...: writes the lines to FILE in the tree
    local file="$tree/$1"
    shift
    mkdir -p "$(dirname "$file")"
    printf '%s\n' "$@" > "$file"
}
put engine/Base.h '#pragma once' '#include <vector>' '#include "engine/Other.h"' '#include "Other.h"'
put engine/Other.h '#pragma once'
put engine/Up.h '#pragma once' '' '#include "game/Thing.h"'
put engine/deep/Climb.cpp '#include "../../plugin/Hub.h"' '#include "../Other.h"'
put sdk/Down.cpp '#include "engine/Base.h"' '#include <box2d/box2d.h>' '// #include "app/App.h"'
put plugin/Hub.h '#pragma once' '#include "sdk/Down.h"' '#include "tools/level-solver/LevelRun.h"'
put game/Thing.h '  #  include <app/App.h>' '#include "plugin/Hub.h"'
put app/App.cpp '#include "game/Thing.h"' '#include "tests/support/TempDir.h"'
put tools/Tool.cpp '#include "app/App.h"'
put tests/Test.cpp '#include "app/App.h"' '#include "tools/Tool.h"'

expected='app/App.cpp:2: "tests/support/TempDir.h" runs upward: app may include engine, sdk, plugin, game, app
engine/Up.h:3: "game/Thing.h" runs upward: engine may include engine
engine/deep/Climb.cpp:1: "../../plugin/Hub.h" runs upward: engine may include engine
game/Thing.h:1: "app/App.h" runs upward: game may include engine, sdk, plugin, game
plugin/Hub.h:3: "tools/level-solver/LevelRun.h" runs upward: plugin may include engine, sdk, plugin'

status=0
actual="$("$here/check-includes.sh" "$tree" | sort)" || status=$?
if [[ "$status" -ne 1 ]]; then
    echo "the check exited with $status, not 1, on upward includes"
    exit 1
fi
if [[ "$actual" != "$expected" ]]; then
    echo "the check reported:"
    echo "$actual"
    echo "expected:"
    echo "$expected"
    exit 1
fi
# Once the upward includes are gone the same tree passes.
for f in engine/Up.h engine/deep/Climb.cpp game/Thing.h plugin/Hub.h app/App.cpp; do rm "$tree/$f"; done
if ! out="$("$here/check-includes.sh" "$tree")"; then
    echo "the check failed a tree whose includes all point down:"
    echo "$out"
    exit 1
fi
echo "upward includes reported as expected"
