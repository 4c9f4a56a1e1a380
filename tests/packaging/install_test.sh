#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed game from outside the
# source tree: install_test.sh BUILD_DIR SOURCE_DIR. Checks what the install lays out, that the
# game reads its content from the prefix, and that scripts/uninstall takes it all away again.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/qovlan-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
id=org.qovlan.qovlan
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "the install failed"; }

# The layout.
for f in bin/qovlan bin/qovlan-save share/qovlan/settings.json share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/man/man6/qovlan.6 share/man/man1/qovlan-save.1; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
[ -x "$prefix/bin/qovlan" ] && [ -x "$prefix/bin/qovlan-save" ] || fail "the programs are not executable"
for size in 16 22 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "missing the ${size}px icon"
  # The PNG header's width and height, big-endian at bytes 16 to 23.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}px icon is ${w}x${h}"
done

# Every data file of content/ is installed, and none of its code.
(cd "$source/content" && find . -type f ! -name '*.cpp' ! -name '*.h' ! -name '*.md' ! -name CMakeLists.txt | sort) >"$work/want"
(cd "$prefix/share/qovlan" && find . -type f ! -name installed-files | sort) >"$work/got"
diff -u "$work/want" "$work/got" >&2 || fail "the installed content differs from the data files of content/"

# The desktop's validators, where they are installed.
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log" >&2; fail "the AppStream metadata is not valid"; }
fi
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || true
  [ -z "$out" ] || fail "the desktop entry: $out"
fi
if command -v man >/dev/null; then
  for page in share/man/man6/qovlan.6 share/man/man1/qovlan-save.1; do
    MANWIDTH=80 man -l "$prefix/$page" 2>&1 | grep -q -- '^SYNOPSIS' || fail "$page does not render"
  done
fi

# The installed game starts headless from elsewhere, reading the prefix's content. Nothing
# points it at the sources: no variable, no working folder.
cd "$work"
run() { env -u QOVLAN_CONTENT_DIR HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" "$@"; }
rc=0
run "$prefix/bin/qovlan" --headless --frames 60 --trace >"$work/trace" 2>"$work/err" || rc=$?
[ $rc -eq 0 ] || { cat "$work/err" >&2; fail "the installed game exited with $rc"; }
grep -q '"kind":"scene","name":"FL-MainScreen"' "$work/trace" || fail "the installed game loaded no main screen"
if grep -E '"level":"(warning|error)"' "$work/trace" >&2 || [ -s "$work/err" ]; then
  cat "$work/err" >&2
  fail "the installed game warned"
fi
[ -f "$work/data/qovlan/prefs.db" ] || fail "the installed game kept no store in its data folder"
run "$prefix/bin/qovlan" --headless --scene Game --bot --frames 600 >/dev/null 2>"$work/err" ||
  { cat "$work/err" >&2; fail "the installed game could not fight"; }
run "$prefix/bin/qovlan-save" show >/dev/null 2>&1 || [ $? -eq 1 ] || fail "qovlan-save show failed to run"

# The content is the prefix's own: a broken settings file there is the one the game names.
cp "$prefix/share/qovlan/settings.json" "$work/settings.json"
echo 'not json' >"$prefix/share/qovlan/settings.json"
run "$prefix/bin/qovlan" --headless --frames 1 >/dev/null 2>"$work/err" || true
grep -qF "Settings: $prefix/share/qovlan/settings.json is not a JSON object" "$work/err" ||
  { cat "$work/err" >&2; fail "the installed game did not read the prefix's settings"; }
cp "$work/settings.json" "$prefix/share/qovlan/settings.json"

# The uninstall leaves the prefix as it found it (empty) and the player's data alone.
"$source/scripts/uninstall" "$prefix" >/dev/null
left=$(find "$prefix" -mindepth 1 | head -5)
[ -z "$left" ] || fail "the uninstall left $left"
[ -f "$work/data/qovlan/prefs.db" ] || fail "the uninstall took the player's data"
echo "install test: installed, ran and uninstalled cleanly"
