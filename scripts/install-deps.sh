#!/usr/bin/env bash
# Installs what building and testing Bukira needs on Debian 12: the Debian
# packages that are missing, then the front-end's npm packages.
# Safe to run again: present packages are skipped, npm ci runs only when the
# lock file changed since the last install.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config git ca-certificates python3
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libsodium-dev libbrotli-dev zlib1g-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libcairo2-dev libpango1.0-dev
  fonts-liberation2 fonts-noto-color-emoji libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth webkit2gtk-driver dbus-x11 dbus-daemon poppler-utils
  clang libclang-rt-14-dev
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# node and npm may come from elsewhere than Debian (a newer release on PATH).
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  keep=()
  for p in "${missing[@]}"; do
    [[ "$p" == nodejs || "$p" == npm ]] || keep+=("$p")
  done
  missing=("${keep[@]}")
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# npm ci wherever a lock file is committed; a stamp skips it when nothing changed.
while IFS= read -r lock; do
  dir=$(dirname "$lock")
  stamp="$dir/node_modules/.bukira-lock-stamp"
  if [[ -f "$stamp" ]] && cmp -s "$lock" "$stamp"; then
    continue
  fi
  echo "npm ci in ${dir#"$root"/}"
  (cd "$dir" && npm ci --no-audit --no-fund)
  cp "$lock" "$stamp"
done < <(find "$root" -name package-lock.json -not -path '*/node_modules/*')
