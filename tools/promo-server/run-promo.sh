#!/usr/bin/env bash
# Starts the local promotion server and the game against it; stops the server when the game ends.
#   tools/promo-server/run-promo.sh BUILD_DIR [game options...]
# The server gets free ports on 127.0.0.1 and writes BUILD_DIR/promo/settings.json (addresses and
# its own certificate authority), which the game reads through --config. The game keeps its data in
# BUILD_DIR/promo/data, apart from a player's own progress; uploads land in BUILD_DIR/promo/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-build}
shift || true
out="$build/promo"
server="$build/tools/promo-server/promo-server"
game="$build/kestrun"
for exe in "$server" "$game"; do
  [ -x "$exe" ] || { echo "run-promo: $exe is missing (make build first)" >&2; exit 1; }
done
mkdir -p "$out/data"
rm -f "$out/settings.json"
# The server takes new ports every run, and a cached more-apps feed names the last run's: drop
# the cache so the game fetches the feed (and its pictures) from this run's server.
rm -rf "$out/data/MoreApps"

# The level packs the build made are served under /bundles/ (a build without them serves none).
bundles=()
[ -d "$build/bundles" ] && bundles=(--bundles "$build/bundles")
# The promo-video feed's clips are made from the game itself, again whenever the tool or the
# level file is newer than the last clips.
videos="$out/videos"
video_tool="$build/tools/promo-video/promo-video"
stamp="$videos/.made"
mkdir -p "$videos"
if [ -x "$video_tool" ]; then
  if [ ! -e "$stamp" ] || [ "$video_tool" -nt "$stamp" ] || [ "$root/resources/Json/save.json" -nt "$stamp" ]; then
    if "$video_tool" --out "$videos" >/dev/null; then
      touch "$stamp"
    else
      echo "run-promo: the promo clips could not be made; the video feed's clips are missing" >&2
    fi
  fi
else
  echo "run-promo: $video_tool is missing: no promo clips" >&2
fi

"$server" --content "$root/resources/promo" "${bundles[@]}" --videos "$videos" --out "$out" --settings "$out/settings.json" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  [ -s "$out/settings.json" ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run-promo: the promotion server did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$out/settings.json" ] || { echo "run-promo: no settings from the promotion server" >&2; exit 1; }

"$game" --config "$out/settings.json" --data-dir "$out/data" "$@"
