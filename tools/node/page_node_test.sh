#!/usr/bin/env bash
# When the pinned Node.js cannot be fetched, page_node says npm's own reason, not only that
# the package is missing. The machine's node is made to look too old, and npm is sent to a
# registry address that refuses connections.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$here/page_node.sh" "$here/package.json" "$here/package-lock.json" "$scratch/"
real_node=$(command -v node)
mkdir "$scratch/bin"
cat >"$scratch/bin/node" <<WRAPPER
#!/bin/sh
# The version check alone fails; npm itself runs on the real node.
[ "\$1" = "-e" ] && exit 1
exec "$real_node" "\$@"
WRAPPER
chmod +x "$scratch/bin/node"
status=0
output=$(PATH="$scratch/bin:$PATH" npm_config_registry=https://127.0.0.1:9/ \
  npm_config_fetch_retries=0 npm_config_cache="$scratch/cache" \
  bash -c "source '$scratch/page_node.sh' && vexan_page_node" 2>&1) || status=$?
if ((status == 0)); then
  echo "page_node_test: expected a failure, got success: $output" >&2
  exit 1
fi
for expected in "npm did not install node-linux-" "ECONNREFUSED"; do
  if [[ $output != *"$expected"* ]]; then
    echo "page_node_test: missing '$expected' in: $output" >&2
    exit 1
  fi
done
echo "page_node_test: ok"
