#!/usr/bin/env bash
# Runs one fuzz target with the flags of its options/TARGET.options (-max_len at least its
# largest seed, -len_control=0 so that fork mode tries long inputs at once, and its dictionary),
# on a working copy of its seeds.
# fuzz/run_fuzzer.sh BUILD_DIR TARGET [libFuzzer flags...], e.g. fuzz/run_fuzzer.sh build-fuzz
# mapping_table -max_total_time=600 -fork=4
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 target=$2
shift 2
options=$here/options/$target.options
[ -f "$options" ] || { echo "no $options" >&2; exit 2; }
flags=()
while IFS='= ' read -r key value; do
  case $key in
    max_len | len_control) flags+=("-$key=$value") ;;
    dict) flags+=("-dict=$here/options/$value") ;;
  esac
done <"$options"
work=${KADEXA_FUZZ_WORK:-work}/$target
mkdir -p "$work"
exec "$build/fuzz/fuzz_$target" "${flags[@]}" "$@" "$work" "$here/corpus/$target"
