#!/usr/bin/env bash
# Fails unless the installed package's dependencies bring a font that has every character of the
# Chinese texts GTK draws for the program (file dialog, tray menu, tooltip, page-crash dialog),
# and fontconfig finds it: without one those texts show as boxes.
# Usage: check_cjk_font.sh PACKAGE.deb SHELL_SOURCE_DIR
set -euo pipefail
deb=$1
shell_dir=$2
# The texts: the Chinese string literals of the shell's own sources (not its tests).
mapfile -t sources < <(find "$shell_dir" -maxdepth 1 -name '*.cpp' ! -name '*_test.cpp')
chars=$(grep -ohP '"[^"]*[\x{3000}-\x{9fff}\x{ff00}-\x{ffef}][^"]*"' "${sources[@]}" |
  grep -oP '[\x{3000}-\x{9fff}\x{ff00}-\x{ffef}]' | sort -u | tr -d '\n')
[[ -n $chars ]] || { echo "check_cjk_font: no Chinese text found in $shell_dir" >&2; exit 1; }
charset=$(python3 -c 'import sys; print(" ".join(f"{ord(c):x}" for c in sys.argv[1]))' "$chars")

depends=$(dpkg-deb -f "$deb" Depends)
mapfile -t names < <(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/:.*//; s/[[:space:]]//g' | grep -v '^$' | sort -u)
fonts=()
for name in "${names[@]}"; do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" || continue
  mapfile -t -O "${#fonts[@]}" fonts < <(dpkg -L "$name" | grep -E '\.(ttf|ttc|otf)$' || true)
done
covering=$(fc-list --format='%{file}\n' ":charset=$charset" | sort -u)
for font in "${fonts[@]}"; do
  if grep -qxF "$font" <<<"$covering"; then
    echo "check_cjk_font: $font (from the package's dependencies) has $chars"
    exit 0
  fi
done
echo "check_cjk_font: no font that the package depends on has all of $chars" >&2
echo "check_cjk_font: Depends: $depends" >&2
exit 1
