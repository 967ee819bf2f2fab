#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build ccache pkg-config
      libsqlite3-dev sqlite3 libsdl2-dev libcairo2-dev libpango1.0-dev libfontconfig-dev
      fonts-open-sans fonts-liberation2 fonts-dejavu-core libcurl4-openssl-dev libsodium-dev libjpeg62-turbo-dev
      zlib1g-dev nettle-dev libgtest-dev libgmock-dev googletest zip unzip clang cups-client
      poppler-utils qpdf jq python3-openpyxl python3-jsonschema libreoffice-calc-nogui libreoffice-writer-nogui
      libpcre2-dev faketime groff
      libx11-dev libxtst-dev xvfb xclip xterm libxml2-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
