#!/usr/bin/env bash
# Makes the Debian package of a build into a scratch folder, unpacks it with dpkg -x, checks
# what it holds, and runs the unpacked kadexa-cli against the unpacked kadexa-sim.
# package_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack failed"
fi
debs=("$scratch"/out/kadexa_*.deb)
[ -f "${debs[0]}" ] || fail "no kadexa_*.deb in the cpack output"
deb=${debs[0]}

# The runtime dependencies were computed, not left empty.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libudev1 libsodium; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib"
done

root=$scratch/root
dpkg -x "$deb" "$root"
expected=(
  usr/bin/kadexa-cli usr/bin/kadexa-sim
  usr/share/man/man1/kadexa-cli.1 usr/share/man/man1/kadexa-sim.1
  usr/share/bash-completion/completions/kadexa-cli
  usr/share/doc/kadexa/60-kadexa.rules usr/share/doc/kadexa/README.md
)
if [ "${KADEXA_PACKAGE_GUI:-ON}" = ON ]; then
  expected+=(
    usr/bin/kadexa usr/bin/kadexa-rd usr/bin/kadexa-rd-debug usr/bin/kadexa-bmw
    usr/bin/kadexa-autoupdate
    usr/share/applications/kadexa.desktop usr/share/applications/kadexa-rd.desktop
    usr/share/icons/hicolor/scalable/apps/kadexa.svg
    usr/share/metainfo/com.kadexa.FileManager.metainfo.xml
  )
fi
for f in "${expected[@]}"; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
for f in "$root"/usr/bin/*; do
  [ -x "$f" ] || fail "${f#"$root"} is not executable"
done

# The unpacked programs keep their data in the scratch folder.
export KADEXA_HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config
mkdir -p "$KADEXA_HOME" "$XDG_CONFIG_HOME"
"$root/usr/bin/kadexa-cli" --help | grep -q '^  doctor' || fail "kadexa-cli --help lacks doctor"

"$root/usr/bin/kadexa-sim" --gen 3 --link "$scratch/card" >"$scratch/sim.out" 2>"$scratch/sim.err" &
sim_pid=$!
for _ in $(seq 50); do
  [ -e "$scratch/card" ] && break
  kill -0 "$sim_pid" 2>/dev/null || fail "kadexa-sim ended: $(cat "$scratch/sim.err")"
  sleep 0.1
done
[ -e "$scratch/card" ] || fail "kadexa-sim made no terminal"
out=$("$root/usr/bin/kadexa-cli" detect --port "$scratch/card") || fail "detect failed: $out"
echo "$out"
grep -q '^Generation: Kadexa III$' <<<"$out" || fail "detect found no Kadexa III"
