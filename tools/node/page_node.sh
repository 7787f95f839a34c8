# Sourced by what runs the page's toolchain (its build and its tests). The locked toolchain needs
# Node.js ^20.19, ^22.13 or >= 24; where the machine's node is older (Debian 12 ships 18), this
# puts a pinned Node.js first on PATH, taken from the npm registry's node-linux-<arch> package
# (its integrity fixed by tools/node/package-lock.json) into tools/node/node_modules.
# Usage: source tools/node/page_node.sh; vexan_page_node
vexan_page_node() {
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  if command -v node >/dev/null 2>&1 && node -e '
      const [major, minor] = process.versions.node.split(".").map(Number);
      process.exit((major === 20 && minor >= 19) || (major === 22 && minor >= 13) || major >= 24 ? 0 : 1);'; then
    return 0
  fi
  local arch
  case $(uname -m) in
    x86_64) arch=x64 ;;
    aarch64) arch=arm64 ;;
    *) echo "page_node: no pinned Node.js for $(uname -m); install Node.js >= 22.13" >&2; return 1 ;;
  esac
  local bin="$here/node_modules/node-linux-$arch/bin"
  if [[ ! -x $bin/node ]]; then
    command -v npm >/dev/null 2>&1 || { echo "page_node: npm is missing; run scripts/setup" >&2; return 1; }
    echo "page_node: node $(node --version 2>/dev/null || echo "(none)") is too old for the page's toolchain; installing the pinned one into $here/node_modules" >&2
    # The package is an optional dependency, so npm drops a failed download and exits 0; its
    # fetch lines (kept aside, shown only then) hold the reason: a missing authority, a proxy.
    local log
    log=$(mktemp)
    (
      # Several builds may ask at once.
      exec 9>"$here/.install.lock"
      flock 9
      [[ -x $bin/node ]] || (cd "$here" && npm ci --no-audit --no-fund --loglevel=http >"$log" 2>&1)
    ) || { cat "$log" >&2; rm -f "$log"; return 1; }
    if [[ ! -x $bin/node ]]; then
      echo "page_node: npm did not install node-linux-$arch:" >&2
      # A newer npm logs the failed fetch; npm 9 (Debian 12's) drops it without a word. Then
      # the registry is asked for the package once more, and npm says why it cannot reach it.
      grep -E 'failed|npm (error|warn)' "$log" >&2 ||
        (cd "$here" && npm view "node-linux-$arch" version 2>&1 |
          grep -E '^npm (ERR!|error) ' | grep -vE '^npm (ERR!|error) +at ' >&2) ||
        cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    rm -f "$log"
  fi
  export PATH="$bin:$PATH"
  # Node.js's own build trusts only the authorities it was built with; Debian's trusts the
  # system's. npm, run on the pinned one, reaches the registry as it would on Debian's.
  local system_cas=/etc/ssl/certs/ca-certificates.crt
  if [[ -z ${NODE_EXTRA_CA_CERTS:-} && -r $system_cas ]]; then
    export NODE_EXTRA_CA_CERTS=$system_cas
  fi
}
