#!/bin/sh
# Installs, with apt-get, what building and testing Kalvane needs and is missing.
# Usage: scripts/install-deps.sh [extra Debian packages...]
set -e
need=""
for pkg in g++ cmake make libgtest-dev libgmock-dev libasound2-dev "$@"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || need="$need $pkg"
done
[ -z "$need" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
echo "Installing:$need"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need >/dev/null
