#!/usr/bin/env bash
# Builds the Debian packages and checks them as a player or a host meets them: lintian finds no error; unpacked
# into a temporary root, every program there answers --help and --version and has a clean manual page, the game
# plays a few frames headless, and the menu entry, metainfo, icons and service unit pass their validators; then
# the packages install into an empty dpkg root and are purged from it without leaving a file behind.
# Usage: scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

scripts/package.sh "$build"
shopt -s nullglob
debs=("$build"/packages/*.deb)
if [ ${#debs[@]} -eq 0 ]; then
  echo "check-package.sh: no package was built" >&2
  exit 1
fi

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
root="$tmp/root"
mkdir -p "$root"

version="$(dpkg-parsechangelog -l packaging/changelog -S Version)"
for deb in "${debs[@]}"; do
  name="$(dpkg-deb -f "$deb" Package)"
  echo "== $name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    fail "$name: version $(dpkg-deb -f "$deb" Version), but the latest changelog entry is $version"
  dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>=' || fail "$name: no library dependencies (shlibdeps did not run)"
  dpkg-deb -e "$deb" "$tmp/control-$name"
  for script in preinst postinst prerm postrm; do
    [ ! -e "$tmp/control-$name/$script" ] || fail "$name: has a $script script (nothing should run on install)"
  done
  lintian --fail-on error "$deb" || fail "$name: lintian reports errors"
  dpkg-deb -x "$deb" "$root"
done

echo "== programs"
programs=("$root"/usr/bin/* "$root"/usr/games/*)
[ -x "$root/usr/games/carrom" ] || fail "the game is not in /usr/games"
for program in "${programs[@]}"; do
  name="$(basename "$program")"
  "$program" --help >"$tmp/out" 2>&1 && [ -s "$tmp/out" ] || fail "$name --help"
  out="$("$program" --version 2>&1)" || true
  [ "$out" = "$name $version" ] || fail "$name --version says '$out', not '$name $version'"
  pages=("$root"/usr/share/man/man[1-8]/"$name".[1-8].gz)
  if [ ${#pages[@]} -eq 0 ]; then
    fail "$name has no manual page"
  else
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "${pages[0]}" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "$name's manual page: $warnings"
  fi
  echo "$name: --help, --version and manual page ok"
done

# The game from the package, headless: it must build its scene, play and write its settings file.
if [ -x "$root/usr/games/carrom" ]; then
  mkdir "$tmp/data"
  if "$root/usr/games/carrom" --headless --frames 60 --data-dir "$tmp/data"; then
    [ -s "$tmp/data/Sound.dat" ] || fail "the headless game wrote no settings file"
    if [ -x "$root/usr/bin/carrom-save" ]; then
      [ "$("$root/usr/bin/carrom-save" check "$tmp/data/Sound.dat")" = ok ] ||
        fail "carrom-save does not accept the settings file the game wrote"
    fi
    echo "carrom: 60 headless frames ok"
  else
    fail "the installed game does not run headless"
  fi
fi

echo "== desktop entry, metainfo, icons"
desktops=("$root"/usr/share/applications/*.desktop)
[ ${#desktops[@]} -eq 1 ] || fail "expected one desktop entry, found ${#desktops[@]}"
for desktop in "${desktops[@]}"; do
  desktop-file-validate "$desktop" || fail "desktop-file-validate $(basename "$desktop")"
  grep -qx 'Categories=Game;BoardGame;' "$desktop" || fail "$(basename "$desktop"): not in Game;BoardGame;"
done
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.xml || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
icon="$(sed -n 's/^Icon=//p' "${desktops[0]:-/dev/null}")"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named $icon"
for size in 16 22 24 32 48 64 128 256 512; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  if [ ! -f "$png" ]; then
    fail "no ${size}x${size} icon"
  elif [ "$(identify -format '%wx%h' "$png")" != "${size}x${size}" ]; then
    fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$png")"
  fi
done

units=("$root"/usr/lib/systemd/system/*.service "$root"/lib/systemd/system/*.service)
if [ ${#units[@]} -gt 0 ]; then
  echo "== service units"
  for unit in "${units[@]}"; do
    grep -qx 'DynamicUser=yes' "$unit" || fail "$(basename "$unit") does not run as a dynamic user"
    # Verified with its program looked up in the unpacked root, since the packages are not installed here.
    mkdir -p "$tmp/units"
    sed "s|^ExecStart=/|ExecStart=$root/|" "$unit" >"$tmp/units/$(basename "$unit")"
    # It only warns about unknown or bad settings: any word from it is a failure.
    said="$(systemd-analyze verify --man=no "$tmp/units/$(basename "$unit")" 2>&1)" && [ -z "$said" ] ||
      fail "systemd-analyze verify $(basename "$unit"): $said"
    # Exposure 0 (locked down) to 10 (nothing restricted); the threshold is in tenths.
    systemd-analyze security --offline=yes --threshold=25 --no-pager "$unit" | tail -1 ||
      fail "$(basename "$unit") is exposed more than 2.5"
  done
fi

# Install and purge in an empty dpkg root: nothing may be left but dpkg's own records.
echo "== install and remove"
dpkgroot="$tmp/dpkgroot"
mkdir -p "$dpkgroot/var/lib/dpkg/info" "$dpkgroot/var/lib/dpkg/updates"
touch "$dpkgroot/var/lib/dpkg/status" "$dpkgroot/var/lib/dpkg/available"
names=()
for deb in "${debs[@]}"; do names+=("$(dpkg-deb -f "$deb" Package)"); done
# The root holds no libraries, so the dependencies are forced; what dpkg says goes to a log shown on failure.
dpkg_in_root() {
  dpkg --root="$dpkgroot" --log=/dev/null --force-depends --force-not-root --force-script-chrootless "$@" \
    >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; return 1; }
}
if dpkg_in_root -i "${debs[@]}"; then
  dpkg_in_root -P "${names[@]}" || fail "dpkg could not purge ${names[*]}"
  left="$(find "$dpkgroot" -mindepth 1 -not -path "$dpkgroot/var/lib/dpkg*" -not -type d)"
  [ -z "$left" ] || fail "left behind after the purge: $left"
  dirs="$(find "$dpkgroot" -mindepth 1 -type d -not -path "$dpkgroot/var*" )"
  [ -z "$dirs" ] || fail "folders left behind after the purge: $dirs"
  echo "installed and purged ${names[*]}: nothing left behind"
else
  fail "dpkg could not install the packages"
fi

[ "$failed" -eq 0 ] && echo "packages ok: ${debs[*]}"
exit "$failed"
