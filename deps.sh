#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build and test Curva Tarvo (as root).
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config
      qt6-base-dev libqcustomplot-dev libqcustomplot2.1-qt6
      libsqlite3-dev sqlite3 mdbtools-dev libglib2.0-dev libzip-dev
      libxlsxwriter-dev qt6-svg-dev python3-openpyxl poppler-utils
      googletest libgtest-dev python3 python3-xlrd python3-numpy
      qt6-translations-l10n xvfb xauth fonts-dejavu-core)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
