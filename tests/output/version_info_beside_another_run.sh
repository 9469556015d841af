#!/usr/bin/env bash
# version_info_beside_another_run.sh VESK WORKDIR
# Every result file holds the version information of the run that wrote it,
# whatever else runs in the folder: run "alpha" reads its statements from a
# pipe, writes its first stage's file, and waits; run "beta" then starts and
# ends in the same folder, rewriting and removing Vesk_VERSION_INFO.txt; alpha's
# second stage's file still has its "Version Info". The text file lasts as
# long as a run: a run killed with SIGKILL leaves it, and the next run's end
# removes it.
set -u
VESK="$(realpath "$1")"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

# A bar of one truss pulled by 1 kN, one static step a stage.
bar() {
  cat <<EOT
model name "$1";
new loading stage "first";
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
add material No 1 type uniaxial_elastic elastic_modulus = 2e7*Pa viscoelastic_modulus = 0*Pa*s;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
add load No 1 to node No 2 type linear Fx = 1*kN;
define algorithm With_no_convergence_check;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;
EOT
}
second_stage() {
  cat <<EOT
new loading stage "second";
define algorithm With_no_convergence_check;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;
bye;
EOT
}
# wait_for TEXT FILE: until FILE holds TEXT (a bound for a run that never
# gets there; a busy machine does not reach it).
wait_for() {
  local deadline=$((SECONDS + 300))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -q -- "$1" "$2" 2>/dev/null && return 0
    sleep 0.01
  done
  return 1
}
wait_for_file() {
  local deadline=$((SECONDS + 300))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -f "$1" ] && return 0
    sleep 0.01
  done
  return 1
}
# version_name FILE: the first line of FILE's "Version Info", or nothing.
version_name() {
  h5dump -d "/Version Info" "$1" 2>/dev/null | grep -o 'Version Name *: [^\\"]*' | head -n 1
}

mkfifo alpha.in
bar alpha >alpha_first.txt
second_stage >alpha_second.txt
"$VESK" -n <alpha.in >alpha.out 2>&1 &
alpha=$!
exec 3>alpha.in
cat alpha_first.txt >&3
# The file takes its name once its mesh is written, after its Version Info.
wait_for_file alpha_first.h5.zuvoutput || fail "alpha did not write its first file"
[ -f Vesk_VERSION_INFO.txt ] || fail "no Vesk_VERSION_INFO.txt while alpha runs"
bar beta >beta.zuv
"$VESK" -n -f beta.zuv >beta.out 2>&1 || fail "beta ended with status $?"
[ -f Vesk_VERSION_INFO.txt ] && fail "beta's end left Vesk_VERSION_INFO.txt"
cat alpha_second.txt >&3
exec 3>&-
wait "$alpha" || fail "alpha ended with status $?"
for file in alpha_first alpha_second beta_first; do
  name=$(version_name "$file.h5.zuvoutput")
  case "$name" in
    "Version Name      : Vesk Simulator; "*) ;;
    *) fail "$file.h5.zuvoutput has no Version Info of its run (\"$name\")" ;;
  esac
done

# Killed without warning, a run leaves the text file (README.md names it);
# the next run in the folder ends by removing it.
rm -f ./*.h5.zuvoutput
"$VESK" -n <alpha.in >killed.out 2>&1 &
killed=$!
exec 3>alpha.in
wait_for "Current Time" killed.out || fail "the run to be killed did not start"
kill -s KILL "$killed"
exec 3>&-
wait "$killed" 2>/dev/null
[ -f Vesk_VERSION_INFO.txt ] || fail "a run killed by SIGKILL left no Vesk_VERSION_INFO.txt"
"$VESK" -n -f beta.zuv >beta.out 2>&1 || fail "beta after the killed run ended with status $?"
[ -n "$(version_name beta_first.h5.zuvoutput)" ] || fail "beta after the killed run: no Version Info"
[ -f Vesk_VERSION_INFO.txt ] && fail "the run after the killed one left Vesk_VERSION_INFO.txt"
[ "$FAILED" = 0 ] || { tail -n 5 alpha.out beta.out; exit 1; }
echo "every result file holds its run's version information"
