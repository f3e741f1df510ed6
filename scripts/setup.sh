#!/usr/bin/env bash
# Installs what is missing (Debian 12 or 13), then configures and builds into
# build/ (or $ZINTAR_BUILD_DIR). Quick when everything is already there.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZINTAR_BUILD_DIR:-$here/build}

packages=(
    # build
    cmake g++ make pkg-config zlib1g-dev libgl-dev libxcb1-dev
    # fuzzers (scripts/fuzz.sh): clang and its libFuzzer, the release's own
    # version (14 on Debian 12, 19 on Debian 13)
    clang libclang-rt-dev
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev qt6-multimedia-dev
    # benchmarks (bench/): the WebSocket the references' pages talk
    # through, Chromium as the second reference, gnuplot for the plots
    qt6-websockets-dev chromium gnuplot-nox
    # the spell-check dictionaries: Debian's hunspell ones, converted with
    # the web engine's qwebengine_convert_dict
    qt6-webengine-dev-tools hunspell-ko hunspell-en-us
    # run: Korean fonts, Qt's own Korean texts
    fonts-noto-cjk qt6-translations-l10n
    # desktop tests: X server, window manager, compositor, tray host,
    # notification daemon, D-Bus, sound, screenshots
    xvfb xauth x11-utils xdotool wmctrl openbox picom trayer dunst dbus-x11
    pulseaudio pulseaudio-utils sox imagemagick python3-dbus python3-gi libglib2.0-bin
    # more window managers for the pop-ups: xfwm4, and weston's and sway's
    # over XWayland, with sway's screenshots (grim) and the way into its X
    # server for another user (xhost)
    xfwm4 weston sway xwayland grim x11-xserver-utils
    # busctl, which dunstctl asks the notification daemon through; chattr,
    # which makes the read-only folders of the settings tests
    systemd e2fsprogs
    # Korean input: the input method framework and its Hangul engine
    ibus ibus-hangul
    # install and package: icon sizes from the SVG, the validators, the manual
    # page, dpkg-shlibdeps (and file, which CPack runs before it)
    librsvg2-bin desktop-file-utils appstream man-db lintian dpkg-dev file
    # printing tests: the text of a printed PDF
    poppler-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    # In CI a compiler warning fails the build, on either release.
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="${ZINTAR_BUILD_TYPE:-RelWithDebInfo}" \
        ${CI:+-DCMAKE_COMPILE_WARNING_AS_ERROR=ON}
fi
cmake --build "$build" -j"$(nproc)"
