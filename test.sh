#!/bin/sh
# Installs what is missing, builds the development configuration and runs every test.
# Usage: ./test.sh [ctest arguments...]   e.g. ./test.sh -L util   or   ./test.sh -R Tokenizer
set -e
cd "$(dirname "$0")"
. ./scripts/deps.sh
zarn_install_deps
# No display and no sound device are needed: SDL runs on its dummy drivers.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
PRESET="${ZARN_PRESET:-dev}"
cmake --preset "$PRESET" >/dev/null
cmake --build --preset "$PRESET"
ctest --preset "$PRESET" "$@"
