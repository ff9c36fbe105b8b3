#!/usr/bin/env bash
# Makes the Debian package of a build into a scratch folder, has lintian check it, unpacks it
# with dpkg -x, checks what it holds, and runs the unpacked kadexa-cli against the unpacked
# kadexa-sim: detection, the start-up set found in share/kadexa by a program whose data folder
# has none, and the Q.C. image, which is not shipped, made into the data folder on first use.
# package_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
sim_pid=
qc_pid=
stop() { if [ -n "$1" ]; then kill "-$2" "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi; }
cleanup() {
  stop "$qc_pid" KILL
  stop "$sim_pid" TERM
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

# No error or warning; lintian's informational notes may stay.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1; then
  cat "$scratch/lintian.log" >&2
  fail "lintian found errors or warnings"
fi
grep -E '^[EW]: ' "$scratch/lintian.log" >&2 && fail "lintian found errors or warnings"

root=$scratch/root
dpkg -x "$deb" "$root"
programs=(kadexa-cli kadexa-sim)
[ "${KADEXA_PACKAGE_GUI:-ON}" = ON ] &&
  programs+=(kadexa kadexa-rd kadexa-rd-debug kadexa-bmw kadexa-autoupdate)
expected=(
  usr/share/bash-completion/completions/kadexa-cli
  usr/share/doc/kadexa/60-kadexa.rules usr/share/doc/kadexa/README.md
  usr/share/doc/kadexa/changelog.Debian.gz usr/share/doc/kadexa/copyright
  usr/lib/kadexa/modules/libkadexa_download.so
  usr/share/kadexa/Startup_Logo_1.bin usr/share/kadexa/Startup_Logo_2.bin
)
for p in "${programs[@]}"; do
  expected+=("usr/bin/$p" "usr/share/man/man1/$p.1.gz")
done
if [ "${KADEXA_PACKAGE_GUI:-ON}" = ON ]; then
  expected+=(
    usr/share/applications/kadexa.desktop usr/share/applications/kadexa-rd.desktop
    usr/share/icons/hicolor/scalable/apps/kadexa.svg usr/share/mime/packages/kadexa.xml
    usr/share/metainfo/com.kadexa.FileManager.metainfo.xml
  )
fi
for f in "${expected[@]}"; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
for f in "$root"/usr/bin/*; do
  [ -x "$f" ] || fail "${f#"$root"} is not executable"
done
for p in "${programs[@]}"; do
  page=$(gzip -dc "$root/usr/share/man/man1/$p.1.gz")
  for section in ENVIRONMENT FILES; do
    grep -q "^.SH $section" <<<"$page" || fail "the man page of $p has no $section"
  done
  for name in KADEXA_HOME KADEXA_PORTS info/KDX.ini /usr/share/kadexa; do
    grep -qF "$name" <<<"$page" || fail "the man page of $p does not name $name"
  done
done
ls "$root"/usr/share/kadexa/*.HX 2>/dev/null && fail "the package ships Q.C. images"

# The unpacked programs keep their data in the scratch folder.
export KADEXA_HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config
mkdir -p "$KADEXA_HOME" "$XDG_CONFIG_HOME"
# The help is taken whole first: grep -q stops reading at its match, and under pipefail the
# program's broken pipe would fail the check.
help=$("$root/usr/bin/kadexa-cli" --help)
grep -q '^  doctor' <<<"$help" || fail "kadexa-cli --help lacks doctor"

# start_sim ARGS...: the unpacked kadexa-sim on $scratch/card, in place of the one before.
start_sim() {
  stop "$sim_pid" TERM
  rm -f "$scratch/card"
  "$root/usr/bin/kadexa-sim" "$@" --link "$scratch/card" >"$scratch/sim.out" 2>"$scratch/sim.err" &
  sim_pid=$!
  for _ in $(seq 50); do
    [ -e "$scratch/card" ] && return
    kill -0 "$sim_pid" 2>/dev/null || fail "kadexa-sim ended: $(cat "$scratch/sim.err")"
    sleep 0.1
  done
  fail "kadexa-sim made no terminal"
}

start_sim --gen 3
out=$("$root/usr/bin/kadexa-cli" detect --port "$scratch/card") || fail "detect failed: $out"
echo "$out"
grep -q '^Generation: Kadexa III$' <<<"$out" || fail "detect found no Kadexa III"

# The data folder ($KADEXA_HOME) has no start-up set: the logo comes from share/kadexa.
start_sim --gen 5 --units 4096 --serial "00 01 80 00"
out=$("$root/usr/bin/kadexa-cli" logo --json --port "$scratch/card" 2>"$scratch/logo.err") ||
  fail "logo failed: $out $(cat "$scratch/logo.err")"
grep -q '"read_back": "equal"' <<<"$out" || fail "logo did not read back equal: $out"
echo "logo: the installed start-up set written and read back equal"

# No Q.C. image is shipped: the run makes QC_8M.HX into the data folder and reaches the card's
# self-test only when it was loaded. The self-test takes minutes, so the command is stopped
# there.
start_sim --gen 2
"$root/usr/bin/kadexa-cli" qc --edition 1 --verbose --port "$scratch/card" \
  >"$scratch/qc.out" 2>"$scratch/qc.err" &
qc_pid=$!
for _ in $(seq 100); do
  grep -q '^Q.C. STEP1$' "$scratch/qc.err" && break
  kill -0 "$qc_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^Q.C. STEP1$' "$scratch/qc.err" ||
  fail "qc did not reach the self-test: $(cat "$scratch/qc.out" "$scratch/qc.err")"
stop "$qc_pid" KILL
qc_pid=
[ -s "$KADEXA_HOME/QC_8M.HX" ] || fail "qc made no QC_8M.HX in the data folder"
echo "qc: the Q.C. image made in the data folder and loaded, the self-test begun"
