#!/bin/sh
# Installs the Debian packages the project needs, when any are missing.
# Sourced by test.sh and play.sh; safe to run again and again.

ZARN_PACKAGES="cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev \
libbenchmark-dev zlib1g-dev libfreetype-dev libpng-dev libdevil-dev libsdl2-dev \
fonts-liberation fonts-dejavu-core libpixman-1-dev libsdl2-mixer-dev libjpeg62-turbo-dev"

zarn_missing_packages() {
    missing=""
    for p in $ZARN_PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $p"
        fi
    done
    echo "$missing"
}

zarn_install_deps() {
    missing=$(zarn_missing_packages)
    [ -z "$missing" ] && return 0
    echo "Installing missing packages:$missing"
    if [ "$(id -u)" -eq 0 ]; then
        SUDO=""
    elif command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "error: packages missing ($missing) and neither root nor sudo is available" >&2
        return 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq || return 1
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing || return 1
}
