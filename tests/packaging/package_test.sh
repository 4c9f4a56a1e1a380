#!/usr/bin/env bash
# Builds the Debian package of the build and checks it: package_test.sh BUILD_DIR. Its declared
# dependencies name every runtime library, it holds the install's layout with stripped
# programs, and its files unpacked into a scratch root start headless from there.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/qovlan-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/qovlan_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 librsvg2-2 libpng16-16 libbullet libsqlite3-0 libcurl4 fonts-dejavu-core libgl1 libegl1; do
  case ", $depends" in *", $lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in the games section"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/bin/qovlan ./usr/bin/qovlan-save ./usr/share/qovlan/settings.json \
         ./usr/share/applications/org.qovlan.qovlan.desktop ./usr/share/metainfo/org.qovlan.qovlan.metainfo.xml \
         ./usr/share/icons/hicolor/256x256/apps/org.qovlan.qovlan.png ./usr/share/man/man6/qovlan.6 \
         ./usr/share/man/man1/qovlan-save.1; do
  grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done

dpkg-deb -x "$deb" "$work/root"
if command -v readelf >/dev/null && readelf -S "$work/root/usr/bin/qovlan" | grep -q '\.debug_info'; then
  fail "the packaged game is not stripped"
fi
cd "$work"
rc=0
env -u QOVLAN_CONTENT_DIR HOME="$work/home" XDG_DATA_HOME="$work/data" \
  "$work/root/usr/bin/qovlan" --headless --frames 60 --trace >"$work/trace" 2>"$work/err" || rc=$?
[ $rc -eq 0 ] || { cat "$work/err" >&2; fail "the packaged game exited with $rc"; }
grep -q '"name":"FL-MainScreen"' "$work/trace" || fail "the packaged game loaded no main screen"
[ ! -s "$work/err" ] || { cat "$work/err" >&2; fail "the packaged game warned"; }
echo "package test: $(basename "$deb") is complete and starts"
