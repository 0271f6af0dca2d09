#!/usr/bin/env bash
# The Debian package, built from the build tree as a user would build it:
# named for its version, lintian clean of errors, its dependencies worked out,
# and the program run from where the package puts it.
# Usage: package_test.sh BUILD-DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
work=$(mktemp -d /tmp/quorla-package-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
	{ cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/out/quorla_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work/out")"

# Errors fail the package; what else lintian has to say is shown.
lintian --display-experimental --display-info --pedantic "$deb" >"$work/lintian" 2>&1 || true
grep -v 'running with root privileges' "$work/lintian" >&2 || true
! grep -q '^E: ' "$work/lintian" || fail "lintian reports errors"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorla ] && [ "$(field Version)" = "$version" ] && [ "$(field Architecture)" = amd64 ] ||
	fail "control: $(dpkg-deb -f "$deb")"
for library in libc6 libsdl2 libncursesw6 zlib1g; do
	field Depends | grep -q "$library" || fail "Depends lacks $library: $(field Depends)"
done
# FFmpeg's libraries serve only video recordings: recommended, not depended on.
! field Depends | grep -q libav || fail "Depends holds FFmpeg's libraries: $(field Depends)"
for library in console-data libavformat libavcodec libswscale; do
	field Recommends | grep -q "$library" || fail "Recommends lacks $library: $(field Recommends)"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/quorla usr/share/man/man1/quorla.1.gz usr/share/quorla/QUORLA.COM usr/share/quorla/quorla.doc \
	usr/lib/quorla/quorla_video.so usr/share/doc/quorla/README.md usr/share/doc/quorla/copyright usr/share/applications/quorla.desktop \
	usr/share/icons/hicolor/64x64/apps/quorla.png usr/share/icons/hicolor/256x256/apps/quorla.png; do
	[ -s "$root/$file" ] || fail "the package lacks $file"
done
desktop-file-validate "$root/usr/share/applications/quorla.desktop" || fail "desktop entry"
entry=$root/usr/share/applications/quorla.desktop
grep -q '^Exec=quorla --text %f$' "$entry" || fail "the desktop entry opens no file as text: $(grep ^Exec "$entry")"
! grep -q '^NoDisplay=true' "$entry" || fail "the desktop entry is hidden from \"Open with\" lists"

# Installing the package never makes quorla the default for a type: the
# default for text/plain is the one it was, asked as the desktop asks, in a
# scratch home and data directory where another program takes text/plain
# and sorts after quorla, as vim.desktop does; the package's entry goes in
# beside it and the MIME cache is made again, as dpkg's trigger does.
desktop=$work/desktop
mkdir -p "$desktop/home" "$desktop/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Editor\nExec=true %%f\nMimeType=text/plain;text/x-c;\n' \
	>"$desktop/share/applications/vim.desktop"
default_for() {
	env -i PATH="$PATH" HOME="$desktop/home" XDG_DATA_DIRS="$desktop/share" XDG_CONFIG_DIRS="$desktop/config" \
		xdg-mime query default "$1"
}
update-desktop-database "$desktop/share/applications"
[ "$(default_for text/plain)" = vim.desktop ] || fail "before installing, text/plain opens with $(default_for text/plain)"
cp "$entry" "$desktop/share/applications/"
update-desktop-database "$desktop/share/applications"
for type in text/plain text/x-c; do
	[ "$(default_for $type)" = vim.desktop ] || fail "after installing, $type opens with $(default_for $type)"
done
! grep -q quorla "$desktop/share/applications/mimeinfo.cache" ||
	fail "the MIME cache names quorla: $(grep quorla "$desktop/share/applications/mimeinfo.cache")"
[ "$(file -b --mime-type "$root/usr/share/icons/hicolor/128x128/apps/quorla.png")" = image/png ] || fail "icon is no PNG"

# The installed program: its version, then a headless roll of the installed
# sample document from another directory.
"$root/usr/bin/quorla" --version >"$work/version" || fail "--version failed"
grep -q "$version" "$work/version" || fail "--version says: $(cat "$work/version")"
cd "$work"
status=0
"$root/usr/bin/quorla" --display=none --trace="$work/trace" "$root/usr/share/quorla/quorla.doc" </dev/null || status=$?
[ "$status" = 0 ] || fail "the installed quorla ended with $status"
[ "$(head -1 trace | cut -d' ' -f2-)" = "open quorla.doc ok" ] || fail "trace starts: $(head -1 trace)"
[ "$(tail -1 trace | cut -d' ' -f2-)" = "exit 0" ] || fail "trace ends: $(tail -1 trace)"
# A video recorded by the installed program, with the video writer from where the package puts it.
printf '\033' | "$root/usr/bin/quorla" --record="$work/roll.mp4" "$root/usr/share/quorla/quorla.doc" ||
	fail "the installed quorla cannot record video"
[ -s "$work/roll.mp4" ] || fail "the installed quorla recorded no video"
