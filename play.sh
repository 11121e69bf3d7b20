#!/bin/sh
# Installs what is missing, makes a release build, writes the placeholder data
# set beside the program when it is missing, and starts the game.
set -e
cd "$(dirname "$0")"
. ./scripts/deps.sh
zarn_install_deps
cmake --preset release >/dev/null
cmake --build --preset release
BIN=build/release/bin
# The data set is (re)written when it is missing or older than the generator.
if [ -x "$BIN/zarn_datakit" ]; then
    if [ ! -f "$BIN/zarn_data.stamp" ] || [ "$BIN/zarn_datakit" -nt "$BIN/zarn_data.stamp" ]; then
        "$BIN/zarn_datakit" "$BIN" && touch "$BIN/zarn_data.stamp"
    fi
fi
if [ -x "$BIN/zarn" ]; then
    exec "$BIN/zarn"
else
    echo "The game program is not built yet; the libraries and tools are in $BIN."
fi
