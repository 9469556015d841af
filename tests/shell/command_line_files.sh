#!/usr/bin/env bash
# command_line_files.sh VESK WORKDIR
# What each command line leaves in the folder vesk runs in, and its status:
# -h and a command line that names no run end before the run begins (no run
# log, no version file); a bad option ends with status 1; the transcript of
# -c is written in the folder vesk runs in, after the script's file name,
# wherever the script is; a timing report of -p takes any name, short ones
# too; a syntax error ends a run without the terminal with status 255.
set -u
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
FAILED=0
PASSED=0

# name | command line (run in a fresh folder holding scripts/shear.zuv and bad.zuv)
#      | status | files that must exist (blank-separated, - for none) | files that must not
TABLE=$(cat <<'ROWS'
help|-h|0|-|vesk_*.log Vesk_VERSION_INFO.txt
help_with_a_script|-h -n -f scripts/shear.zuv|0|-|vesk_*.log shear_s.h5.zuvoutput
unknown_option|-n --input scripts/shear.zuv|1|-|vesk_*.log
missing_value|-n -f|1|-|vesk_*.log
script_without_f|-n scripts/shear.zuv|1|-|vesk_*.log shear_s.h5.zuvoutput
empty_report_name|-n -p  -f scripts/shear.zuv|1|-|vesk_*.log
transcript_here|-n -c -f scripts/shear.zuv|0|shear.zuv.cpp vesk_*.log shear_s.h5.zuvoutput|scripts/shear.zuv.cpp
short_report_name|-n -p t -f scripts/shear.zuv|0|shear_s_t|-
syntax_error|-n -f bad.zuv|255|vesk_*.log|-
ROWS
)

while IFS='|' read -r name args status present absent; do
  rm -rf "$name"
  mkdir -p "$name/scripts"
  cat >"$name/scripts/shear.zuv" <<'ZUV'
model name "shear";
new loading stage "s";
add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
add load No 1 to node No 2 type linear Fx = 1*N;
define algorithm With_no_convergence_check;
define solver ProfileSPD;
define load factor increment 1;
simulate 1 steps using static algorithm;
bye;
ZUV
  printf 'model name "bad";\nfixx node No 1 dofs ux;\nprint "never";\n' >"$name/bad.zuv"
  if [ "$name" = empty_report_name ]; then
    (cd "$name" && "$VESK" -n -p "" -f scripts/shear.zuv </dev/null >out.txt 2>&1)
  else
    # shellcheck disable=SC2086
    (cd "$name" && "$VESK" $args </dev/null >out.txt 2>&1)
  fi
  got=$?
  ok=1
  [ "$got" = "$status" ] || { echo "FAIL $name: status $got, expected $status"; ok=0; }
  for f in $present; do
    [ "$f" = - ] && continue
    compgen -G "$name/$f" >/dev/null || { echo "FAIL $name: no $f"; ok=0; }
  done
  for f in $absent; do
    [ "$f" = - ] && continue
    ! compgen -G "$name/$f" >/dev/null || { echo "FAIL $name: $f is there"; ok=0; }
  done
  if [ "$ok" = 1 ]; then PASSED=$((PASSED + 1)); else FAILED=$((FAILED + 1)); sed 's/^/    /' "$name/out.txt" | head -40; fi
done <<<"$TABLE"

# The usage text names what each option does and no option that is not there.
grep -q -- "-d --dry-run" help/out.txt || { echo "FAIL help: no -d"; FAILED=$((FAILED + 1)); }
grep -q -- "-p --profile-report" help/out.txt || { echo "FAIL help: no -p"; FAILED=$((FAILED + 1)); }
! grep -qE -- "^ +-[be] " help/out.txt || { echo "FAIL help: names -b or -e"; FAILED=$((FAILED + 1)); }
grep -q "unrecognized option '--input'" unknown_option/out.txt ||
  { echo "FAIL unknown_option: the option is not named"; FAILED=$((FAILED + 1)); }
grep -q "add_load_node_force_linear\|add_node(" transcript_here/shear.zuv.cpp ||
  { echo "FAIL transcript_here: the transcript holds no command"; FAILED=$((FAILED + 1)); }

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" = 0 ]
