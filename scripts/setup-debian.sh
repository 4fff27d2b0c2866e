#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: when
# everything is present it only asks dpkg and returns.
#   --bench  also the other PDF libraries the side-by-side benchmark compares
#            with (bench/run.sh, make bench); nothing else uses them.
set -euo pipefail

packages=(
  cmake ninja-build make g++ clang libclang-rt-14-dev llvm clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-translations-l10n libqt6svg6
  libjpeg62-turbo-dev
  xvfb xauth xdotool x11-apps xclip imagemagick fonts-liberation2 fonts-dejavu-core
  dpkg-dev desktop-file-utils lintian appstream x11-utils
  cups printer-driver-cups-pdf libcups2-dev
  qpdf poppler-utils mupdf-tools hyperfine
  locales python3
  libicu-dev
)

if [ "${1:-}" = --bench ]; then
  packages+=(libhpdf-dev libcairo2-dev libpodofo-dev pkg-config)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup-debian.sh: not root and no sudo; as root, run:" \
      "apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
