#!/usr/bin/env bash
# Builds the page in web/ and copies the files the program embeds (FILE_LIST, one a line) into
# OUTPUT_DIR. Several build folders share web/ (its node_modules and dist), so the work runs
# under a lock.
# Usage: build_page.sh WEB_DIR OUTPUT_DIR FILE_LIST
set -euo pipefail
web=$1
out=$2
mapfile -t files < <(grep -v '^[[:space:]]*$' "$3")
exec 9>"${TMPDIR:-/tmp}/vexan-page-build-$(printf %s "$(cd "$web" && pwd)" | md5sum | cut -c1-12).lock"
flock 9
source "$(dirname "$0")/../node/page_node.sh"
vexan_page_node
cd "$web"
if [[ ! -d node_modules || package-lock.json -nt node_modules ]]; then
  npm ci --no-audit --no-fund
  touch node_modules
fi
npm run build
mkdir -p "$out/assets"
for f in "${files[@]}"; do
  if [[ ! -f dist/$f ]]; then
    echo "build_page: the page build did not make dist/$f" >&2
    exit 1
  fi
  cp "dist/$f" "$out/$f"
done
