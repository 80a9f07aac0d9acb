# The whole GoogleTest suite of the plain build under valgrind memcheck: any
# invalid access or uninitialised read, and any block definitely lost, fails
# the stage. Each program runs whole, several at a time. Programs that replace
# operator new keep their own (valgrind then tracks the malloc beneath it).
# The memory-exhaustion program is left out: valgrind's allocator does not
# honour the address-space cap it relies on.
source "$(dirname "${BASH_SOURCE[0]}")/../test-stage.bash"
plain_build >/dev/null
mkdir -p build/valgrind
rm -f build/valgrind/*.log
run_one() {
  local program=$1 log=build/valgrind/$(basename "$1").log
  if valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
       --show-leak-kinds=definite --child-silent-after-fork=yes \
       --soname-synonyms=somalloc=nouserintercepts --log-file="$log" \
       "$program" >"$log.out" 2>&1; then
    echo "clean: $(basename "$program")"
  else
    echo "FAILED: $(basename "$program")"
    tail -30 "$log.out"
    cat "$log"
    return 1
  fi
}
export -f run_one
grep . build/gtest-programs.txt | grep -v memory_exhaustion | xargs -P "$QUORVEX_JOBS" -I{} bash -c 'run_one "$@"' _ {}
