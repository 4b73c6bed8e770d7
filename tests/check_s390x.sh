#!/usr/bin/env bash
# Cross-builds the programs for s390x, a big-endian machine, and runs them
# under user-mode emulation.
#
# usage: check_s390x.sh build SOURCE_DIR BUILD_DIR CMAKE GENERATOR
#        check_s390x.sh run BUILD_DIR PROGRAM EXPECTED_STDOUT
set -u
sysroot=/usr/s390x-linux-gnu
for tool in s390x-linux-gnu-g++ qemu-s390x; do
  if ! command -v $tool >/dev/null; then
    # CI installs both and asks for the run, so there a missing tool fails.
    if [[ -n ${NODECHAIN_REQUIRE_EMULATION:-} ]]; then
      echo "FAIL $tool is not installed, and NODECHAIN_REQUIRE_EMULATION is set"
      exit 1
    fi
    echo "skipped: $tool is not installed (Debian packages g++-s390x-linux-gnu and qemu-user)"
    exit 77
  fi
done

case $1 in
  build)
    source=$2 build=$3 cmake=$4 generator=$5
    "$cmake" -S "$source" -B "$build" -G "$generator" --toolchain "$source/cmake/s390x-linux-gnu.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DNODECHAIN_BUILD_TESTS=OFF -DNODECHAIN_WARNINGS_AS_ERRORS=ON || exit 1
    "$cmake" --build "$build" || exit 1
    for file in probe/endian_probe people/person_db people/person_db_shared list/libnodechain.so; do
      header=$(readelf -h "$build/$file")
      if [[ $header == *"IBM S/390"* && $header == *"big endian"* ]]; then
        echo "ok   $file is a big-endian s390x ELF file"
      else
        echo "FAIL $file is not a big-endian s390x ELF file"
        exit 1
      fi
    done
    ;;
  run)
    build=$2 program=$3 expected=$4
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    failed=0
    for arguments in "" "one --two three"; do
      # shellcheck disable=SC2086 # the arguments are meant to split
      qemu-s390x -L "$sysroot" -E LD_LIBRARY_PATH="$build/list" "$build/$program" $arguments \
        >"$work/out" 2>"$work/err"
      status=$?
      label="$program ${arguments:-(no arguments)} under qemu-s390x"
      if [[ $status == 0 ]] && cmp -s "$work/out" "$expected" && [[ ! -s $work/err ]]; then
        echo "ok   $label: $(head -n 1 "$work/out")..."
      else
        echo "FAIL $label: status $status, stdout:"
        cat "$work/out" "$work/err"
        failed=1
      fi
    done
    exit $failed
    ;;
esac
