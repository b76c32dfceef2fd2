#!/usr/bin/env bash
# install-deps.sh - installs the Debian packages that building and testing
# Kelvaro need, when any of them is missing. Sourced or run by run.sh and
# test.sh; extra packages may be named in KELVARO_EXTRA_PACKAGES.
# All of its output goes to standard error, so that standard output stays
# free for the engine's protocol.
set -euo pipefail

kelvaro_install_deps() {
  local wanted=(build-essential cmake g++ libgtest-dev mpich libmpich-dev)
  # shellcheck disable=SC2206
  wanted+=(${KELVARO_EXTRA_PACKAGES:-})
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}" >&2
  # apt must not read the engine's standard input.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update </dev/null >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}" </dev/null >&2
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  kelvaro_install_deps
fi
