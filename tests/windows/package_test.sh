#!/usr/bin/env bash
# The ZIP of the Windows build as a user gets it: made by cpack, unpacked,
# holding quorla.exe (importing only Windows' own DLLs, none beside it),
# QUORLA.COM, the sample, the README and the licence in one folder; and
# quorla.exe run from there under wine rolls the sample as Linux does.
#
#   package_test.sh BUILD_DIR CPACK OBJDUMP WINE_RUN PREFIX QUORLA_LINUX SAMPLE
set -euo pipefail
build_dir=$1
cpack=$2
objdump=$3
wine_run=$4
prefix=$5
quorla_linux=$6
sample=$7

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail()
{
	echo "FAIL (package): $*" >&2
	exit 1
}

# Made apart from the build tree's own packaging folders, so that a test
# never meets a user's cpack run there.
"$cpack" -G ZIP --config "$build_dir/CPackConfig.cmake" -B "$tmp/made" > "$tmp/cpack.log" 2>&1 ||
	fail "cpack: $(tail -5 "$tmp/cpack.log")"
zips=("$tmp"/made/quorla-*-win64.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "no quorla-VERSION-win64.zip made: $(ls "$tmp/made")"
version=$(basename "${zips[0]}" -win64.zip)
version=${version#quorla-}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the ZIP's name has no version: $(basename "${zips[0]}")"
python3 -m zipfile -e "${zips[0]}" "$tmp/unpacked"
folder=$tmp/unpacked/quorla-$version-win64
[ -d "$folder" ] || fail "the ZIP holds no folder quorla-$version-win64"
listing=$(cd "$tmp/unpacked" && find . -type f | sort)
expected=$(printf "./quorla-$version-win64/%s\n" COPYING.fribidi.txt LICENCE.txt QUORLA.COM README.txt quorla.doc quorla.exe | sort)
[ "$listing" = "$expected" ] || fail "the ZIP holds: $listing"
cmp -s "$folder/quorla.doc" "$sample" || fail "quorla.doc is not the sample"
grep -q 'Expand-Archive' "$folder/README.txt" || fail "the README does not say how to unpack"

# Only Windows' own DLLs: the C runtime, the C++ library and winpthreads are linked in.
imports=$("$objdump" -p "$folder/quorla.exe" | awk '/DLL Name:/ { print tolower($3) }')
[ -n "$imports" ] || fail "quorla.exe imports nothing, or objdump cannot read it"
for dll in $imports; do
	case $dll in
	kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | winmm.dll | msvcrt.dll | shell32.dll | ole32.dll) ;;
	imm32.dll | version.dll | setupapi.dll | dwmapi.dll | uxtheme.dll | ntdll.dll | api-ms-win-*.dll) ;;
	*) fail "quorla.exe needs $dll, which Windows does not have" ;;
	esac
done

# Run from the unpacked folder, where the sample is quorla.doc.
mkdir "$tmp/linux"
cp "$sample" "$tmp/linux/quorla.doc"
(cd "$tmp/linux" && "$quorla_linux" --display=none --trace=trace.txt < /dev/null)
(cd "$folder" && "$wine_run" "$prefix" ./quorla.exe --display=none --trace=trace.txt < /dev/null) ||
	fail "quorla.exe from the ZIP ended with status $?"
cmp -s "$tmp/linux/trace.txt" "$folder/trace.txt" ||
	fail "the trace from the ZIP's quorla.exe differs: $(diff "$tmp/linux/trace.txt" "$folder/trace.txt" | head -5)"
