#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# libxlsxwriter is only for the test that holds our .xlsx packages to its own.
# Both Chinese fonts: the programs prefer Noto Sans CJK SC, as desktops have it,
# and the tests check windows and printed pages with each. The FAT and exFAT
# tools and FUSE drivers give the writer's tests real sticks (run as root).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev qt6-qpa-plugins qt6-translations-l10n
  qt6-serialport-dev libqt6serialport6
  libicu-dev libmimalloc-dev zlib1g-dev libxlsxwriter-dev libzip-dev libpugixml-dev
  libcurl4-openssl-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-wqy-microhei python3 python3-pyftpdlib python3-xlrd python3-xlwt sqlite3 xvfb xauth x11-utils openbox poppler-utils
  libgl-dev libxkbcommon-dev libxcb1-dev
  dosfstools fusefat exfatprogs exfat-fuse
)

# Everything already there: no need to touch the package database at all.
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# A desktop often updates itself right after it starts, holding the package
# lock for a few minutes: wait for it rather than stop at once.
LOCK_WAIT_SECONDS=${LOCK_WAIT_SECONDS:-600}
apt_waiting() {
  local start=$SECONDS waited err rc holder
  err=$(mktemp)
  while :; do
    rc=0
    $SUDO apt-get -o DPkg::Lock::Timeout=60 "$@" 2>"$err" || rc=$?
    if [ $rc -eq 0 ]; then
      cat "$err" >&2
      rm -f "$err"
      return 0
    fi
    if ! grep -q -i -e "could not get lock" -e "unable to acquire" -e "unable to lock" "$err"; then
      cat "$err" >&2
      rm -f "$err"
      return $rc
    fi
    waited=$((SECONDS - start))
    if [ $waited -ge "$LOCK_WAIT_SECONDS" ]; then
      cat "$err" >&2
      echo "Gave up after ${waited} s: another package manager still holds the lock (named above). Let it finish, then run this command again." >&2
      rm -f "$err"
      return $rc
    fi
    holder=$(grep -o -i "held by process [0-9]* ([^)]*)" "$err" | head -1 || true)
    echo "Waiting for the package lock${holder:+, $holder} (${waited} s of ${LOCK_WAIT_SECONDS} s)..." >&2
    sleep 10
  done
}

apt_waiting update -q
apt_waiting install -y -q --no-install-recommends "${packages[@]}"
