#!/usr/bin/env bash
# Makes a slideshow of examples/zdjecia and a table page of examples/dane.txt
# with the programs of a build folder (default: build), in <build>/demo.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
out="$build/demo"
rm -rf "$out"
mkdir -p "$out/zdjecia"
cp examples/zdjecia/* "$out/zdjecia/"
cp examples/dane.txt "$out/"
first=$(ls "$out/zdjecia" | head -n 1)
# Answers to the two questions: the gallery page and the seconds per picture.
printf 'index.html\n3\n' | "$build/kadrun/kadrun" "$out/zdjecia/$first"
echo
"$build/rubrik/rubrik" "$out/dane.txt"
echo
echo
echo "Slideshow: $out/zdjecia/ani0000.htm"
echo "Table:     $out/dane.htm"
