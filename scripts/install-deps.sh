#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# libxlsxwriter is only for the test that holds our .xlsx packages to its own.
# Both Chinese fonts: the programs prefer Noto Sans CJK SC, as desktops have it,
# and the tests check windows and printed pages with each.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake pkg-config ninja-build \
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev qt6-qpa-plugins qt6-translations-l10n \
  qt6-serialport-dev libqt6serialport6 \
  libicu-dev libmimalloc-dev zlib1g-dev libxlsxwriter-dev libzip-dev libpugixml-dev libfreexl-dev \
  libcurl4-openssl-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-noto-cjk fonts-wqy-microhei python3 python3-pyftpdlib python3-xlwt sqlite3 xvfb xauth x11-utils openbox poppler-utils \
  libgl-dev libxkbcommon-dev libxcb1-dev
