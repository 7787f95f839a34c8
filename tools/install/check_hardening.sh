#!/usr/bin/env bash
# Fails unless the program was built with Debian's hardening flags, read from the binary as
# hardening-check does: position-independent, read-only relocations bound at start
# (relro, now), the stack protector and fortified functions in use.
# Usage: check_hardening.sh BINARY
set -euo pipefail
binary=$1
failed=0
fail() { echo "check_hardening: $binary: $1" >&2; failed=1; }
readelf -h "$binary" | grep -qE 'Type:[[:space:]]+DYN' || fail "not position-independent (PIE)"
readelf -lW "$binary" | grep -q 'GNU_RELRO' || fail "no read-only relocations (-z relro)"
readelf -dW "$binary" | grep -qE '\((FLAGS|FLAGS_1)\).*\b(BIND_NOW|NOW)\b' ||
  fail "symbols not bound at start (-z now)"
symbols=$(readelf --dyn-syms -W "$binary")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector (-fstack-protector-strong)"
grep -qE '__[a-z_]+_chk\b' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
  fail "no fortified functions (-D_FORTIFY_SOURCE)"
((failed == 0)) || exit 1
echo "check_hardening: $binary: PIE, relro, now, stack protector, fortify"
