#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
set -euo pipefail
sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
sudo_if_needed apt-get update -q
sudo_if_needed apt-get install -y -q --no-install-recommends \
  build-essential cmake pkg-config clang-format clang-tidy-16 \
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libdbusmenu-glib-dev libsoup-3.0-dev libbrotli-dev \
  libpng-dev libicu-dev libpcre2-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev \
  clang libclang-rt-14-dev \
  xvfb xauth openbox xdotool x11-utils imagemagick dbus dbus-x11 \
  python3 python3-gi python3-dbusmock gir1.2-webkit2-4.1 gir1.2-gtk-3.0 at-spi2-core gir1.2-atspi-2.0 \
  openssl ca-certificates iproute2 util-linux \
  fonts-dejavu-core \
  dpkg-dev fakeroot lintian desktop-file-utils appstream
