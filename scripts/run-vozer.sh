#!/usr/bin/env bash
# Installs what is needed, builds, and starts Vozer on its default program
# folder (~/.local/share/Vozer, created with empty databases on first start).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/chair/Vozer "$@"
