#!/usr/bin/env bash
# Installs the Debian packages Lanthorn builds and tests with. Does nothing when
# every package is already present; otherwise updates the package lists once and
# installs what is missing without asking (through sudo when not root), naming
# the packages it installs. A bare Debian 12 needs only a user with sudo.
set -euo pipefail

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

packages=(
  # the compilers and CMake (a minimal system has neither); ./test.sh builds
  # with clang, GCC stays for CC=gcc CXX=g++
  build-essential clang cmake
  libwxgtk3.2-dev liblua5.2-dev libbullet-dev libbullet-extras-dev librecast-dev
  libembree-dev libtbb-dev
  libpugixml-dev libtinyxml-dev libsdl1.2-dev libfreetype-dev libpng-dev
  libjpeg-dev zlib1g-dev libboost-dev libboost-filesystem-dev libboost-system-dev
  libboost-locale-dev
  xvfb xauth x11-utils imagemagick x11-apps mesa-utils libgl1-mesa-dri libgl-dev
  libglu1-mesa-dev libgtest-dev libgmock-dev libbenchmark-dev ninja-build ccache
  pkg-config locales libxml2-utils apitrace etc1tool
  libzip-dev libssl-dev python3 python3-pil unzip iputils-ping openbox matchbox-window-manager xdotool
  subversion binutils lld
  # DejaVu Sans: the built-in font's generator and the TrueType font tests read it
  fonts-dejavu-core
  # fontconfig's own tools (fc-cache below); GTK's SVG icon loader, which the
  # toolkit's icon theme needs (a recommended package, so not pulled in here)
  fontconfig librsvg2-common
)

# One query for all of them keeps a run with nothing to do quick.
declare -A installed=()
while read -r name state; do
  if [[ "$state" == "install ok installed" ]]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  # sudo clears the environment it was given: set debconf's frontend past it,
  # so no package asks questions.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The editor asks for US English at start-up; the tests also write numbers
# under a locale with a decimal comma. Make sure both locales exist.
if ! locale -a 2>/dev/null | grep -qix 'en_US.utf8' || ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  "${sudo_cmd[@]}" sed -i -e 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' -e 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi

# A font folder newer than fontconfig's system cache of it makes every program
# that starts fontconfig scan it again and write a cache of its own into the
# user's home, tests' temporary homes included. Package installs leave one so:
# xfonts-utils rewrites the index of /usr/share/fonts/X11/Type1 after
# fontconfig's own trigger refreshed the cache. Refresh the system cache after
# installing, and whenever a program started with an empty home would still
# write such a cache.
fontconfig_stale() {
  local home status=1
  home=$(mktemp -d)
  HOME="$home" XDG_CACHE_HOME="$home/cache" fc-list >/dev/null 2>&1 || true
  [[ -z "$(find "$home" -type f -print -quit)" ]] || status=0
  rm -rf "$home"
  return "$status"
}
if ((${#missing[@]})) || fontconfig_stale; then
  "${sudo_cmd[@]}" fc-cache -s
  if fontconfig_stale; then
    echo "install-deps: fontconfig's system cache is still stale after fc-cache -s" >&2
  fi
fi
