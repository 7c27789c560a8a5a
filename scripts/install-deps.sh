#!/usr/bin/env bash
# Installs the Debian packages Lanthorn builds and tests with. Does nothing when
# every package is already present; otherwise updates the package lists once and
# installs what is missing without asking.
set -euo pipefail

packages=(
  libwxgtk3.2-dev liblua5.2-dev libbullet-dev libbullet-extras-dev librecast-dev
  libpugixml-dev libtinyxml-dev libsdl1.2-dev libfreetype-dev libpng-dev
  libjpeg-dev zlib1g-dev libboost-dev libboost-filesystem-dev libboost-system-dev
  libboost-locale-dev
  xvfb xauth x11-utils imagemagick x11-apps mesa-utils libgl1-mesa-dri libgl-dev
  libglu1-mesa-dev libgtest-dev libgmock-dev libbenchmark-dev ninja-build ccache
  pkg-config locales libxml2-utils apitrace etc1tool
  libzip-dev libssl-dev python3 python3-pil iputils-ping openbox matchbox-window-manager xdotool
  subversion binutils lld
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The editor asks for US English at start-up; the tests also write numbers
# under a locale with a decimal comma. Make sure both locales exist.
if ! locale -a 2>/dev/null | grep -qix 'en_US.utf8' || ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" sed -i -e 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' -e 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
