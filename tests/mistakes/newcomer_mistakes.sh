#!/usr/bin/env bash
# newcomer_mistakes.sh VESK FIXTURES WORKDIR
# The mistakes a newcomer makes, each one change to base.zuv (a loaded brick)
# or a script of its own in FIXTURES, run as a user runs them. The table says
# of each whether the program can tell it from a legal input: then the run
# must say what the cause is (the text given) and end with the status given;
# otherwise it must run as written, with status 0 and no warning or error,
# and give the answer of the input as it stands.
set -u
VESK="$1"
FIXTURES="$2"
WORK="$3"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

# The base acceleration records of the shaken column: one value every
# 0.005 s, peak 1; the short one lasts 2 s of the run's 10.
awk 'BEGIN { pi = atan2(0, -1); for (i = 0; i < 8192; i++) { t = i * 0.005;
       printf "%.6e\n", 0.6 * sin(2 * pi * 2.5 * t) + 0.4 * sin(2 * pi * 6.1 * t) } }' > t3_record.txt
head -400 t3_record.txt > short_record.txt

# name | change (a sed script applied to base.zuv, or "file" for FIXTURES/name.zuv)
#      | told: status and the text that names the cause; runs: "runs" and "-"
TABLE=$(cat <<'ROWS'
m00_newton_before_test|file|1|Newton iterates each step until a convergence test holds, and this stage has none yet at line
m01_modulus_no_unit|s/elastic_modulus = 50\*MPa/elastic_modulus = 50/|1|elastic_modulus should have unit of Pressure
m02_modulus_wrong_kind|s/elastic_modulus = 50\*MPa/elastic_modulus = 50*kg/|1|elastic_modulus should have unit of Pressure
m03_coords_no_unit|s/add node No 8 at (1\*m, 1\*m, 1\*m)/add node No 8 at (1, 1, 1)/|1|x should have unit of Length
m04_misspelled_argument|s/elastic_modulus = 50\*MPa/elastic_modulos = 50*MPa/|255|`elastic_modulos` is not a word of the language here; did you mean `elastic_modulus`?
m05_misspelled_statement|s/^fix node No 4 dofs ux uy uz;/fixx node No 4 dofs ux uy uz;/|255|`fixx` is not a word of the language here; did you mean `fix`?
m06_missing_semicolon|s/^fix node No 2 dofs ux uy uz;/fix node No 2 dofs ux uy uz/|255|`fix` does not fit here: the statement that ends on line 16 lacks its `;`
m07_undefined_node|s/nodes (8, 7, 5, 6, 4, 3, 1, 2)/nodes (8, 7, 5, 6, 4, 3, 1, 99)/|1|Element 1: node 99 does not exist: add the node before the element; the element is not made.
m08_undefined_material|s/use material No 1;/use material No 5;/|1|Element 1: material No 5 does not exist: add it (add material No 5 type ...) before the statement that uses it; the element is not made.
m09_fix_undefined_node|s/^fix node No 4 dofs ux uy uz;/fix node No 44 dofs ux uy uz;/|1|node 44 does not exist: add it (add node No 44 ...) before the statement that uses it
m10_negative_density|s/mass_density = 2000\*kg\/m^3/mass_density = -2000*kg\/m^3/|1|mass_density must not be negative
m11_poisson_06|s/poisson_ratio = 0.3/poisson_ratio = 0.6/|1|poisson_ratio must lie between -1 and 0.5, both excluded (poisson_ratio = 0.6)
m12_poisson_05|s/poisson_ratio = 0.3/poisson_ratio = 0.5/|1|poisson_ratio must lie between -1 and 0.5, both excluded (poisson_ratio = 0.5)
m13_negative_modulus|s/elastic_modulus = 50\*MPa/elastic_modulus = -50*MPa/|1|elastic_modulus must be positive
m14_nodes_upside_down|s/nodes (8, 7, 5, 6, 4, 3, 1, 2)/nodes (4, 3, 1, 2, 8, 7, 5, 6)/|1|its nodes are not in the brick's order
m15_nodes_clockwise|s/nodes (8, 7, 5, 6, 4, 3, 1, 2)/nodes (8, 6, 5, 7, 4, 2, 1, 3)/|1|its nodes are not in the brick's order
m16_nodes_twisted|s/nodes (8, 7, 5, 6, 4, 3, 1, 2)/nodes (8, 7, 6, 5, 4, 3, 2, 1)/|1|its nodes are not in the brick's order
m17_load_on_undefined_node|s/to node No 8 type linear/to node No 88 type linear/|1|node 88 does not exist: add it (add node No 88 ...) before the statement that uses it; the load is not added.
m18_fix_p_on_3dof_node|s/^fix node No 4 dofs ux uy uz;/fix node No 4 dofs ux uy uz p;/|1|Node 4 has 3 DOFs (ux, uy, uz): it has no p
m19_kPa_for_MPa|s/elastic_modulus = 50\*MPa/elastic_modulus = 50*kPa/|runs|-
m20_duplicate_node|s/^add node No 8 at (1\*m, 1\*m, 1\*m)/add node No 7 at (1*m, 1*m, 1*m) with 3 dofs;\nadd node No 8 at (1*m, 1*m, 1*m)/|1|Error: add node # 7: node 7 exists already (at (0, 1, 1)): give the node a number of its own; it is not added.
m21_no_solver|/define solver UMFPack;/d|1|define it with: define solver UMFPack;
m22_4dof_nodes_on_brick|s/with 3 dofs;/with 4 dofs;/|1|Node 1 has 4 DOFs, but its elements use only 3 at it, and no support holds DOF p: make the node with 3 dofs
m23_reserved_word_var|s/^model name "cube";/model name "cube"; rho_s = 2*kg;/|255|"rho_s" is a reserved word of the language and cannot name a variable
m24_comparison_binding|s/^model name "cube";/model name "cube"; a = 2*m; if a > 1*m { print a; };/|1|write the condition as a > (1*m)
m25_zero_volume_brick|s/^add node No 8 at (1\*m, 1\*m, 1\*m)/add node No 8 at (1*m, 1*m, 0*m)/|0|its nodes 8 and 4 stand at the same place (1, 1, 0 m)
m26_stage_name_unquoted|s/new loading stage "press";/new loading stage press;/|255|`press` is not a word of the language here: a text in double quotes fits here, such as "press"
m27_ProfileSPD_on_negative|s/define solver UMFPack;/define solver ProfileSPD;/; s/elastic_modulus = 50\*MPa/elastic_modulus = -50*MPa/|1|elastic_modulus must be positive
m28_static_no_increment|/define load factor increment 1;/d|1|define it with: define load factor increment 1;
m29_load_before_stage|/new loading stage/d; s/^define load factor/new loading stage "press";\ndefine load factor/|1|comes before the first loading stage
m30_4dof_nodes_p_fixed|file|runs|-
m31_damping_not_attached|file|0|damping No 1 (Rayleigh) is given to no element or node
m32_run_longer_than_record|file|0|past the end of the acceleration record of uniform acceleration No 1, which ends at t = 1.995 s
m33_misspelled_material_type|s/type linear_elastic_isotropic_3d/type linear_elastic_isotropic3d/|255|`linear_elastic_isotropic3d` is not a word of the language here; did you mean `linear_elastic_isotropic_3d`?
m34_misspelled_dof|s/^fix node No 4 dofs ux uy uz;/fix node No 4 dofs ux uy uzz;/|255|`uzz` is not a word of the language here; did you mean `uz`?
m35_misspelled_algorithm|s/define algorithm Newton;/define algorithm Newtonn;/|255|`Newtonn` is not a word of the language here; did you mean `Newton`?
m36_unit_typo_Mpa|s/elastic_modulus = 50\*MPa/elastic_modulus = 50*Mpa/|1|Variable or function name 'Mpa' not found
m37_result_of_add_statement|s/^add load No 4 /r4 = add load No 4 /|255|`add` begins a statement that gives no value
m38_number_glued_to_type|s/type 8NodeBrick /type 8NodeBrik /|255|`8NodeBrik` is not a word of the language here; did you mean `8NodeBrick`?
m39_block_pushed_past_plateau|file|1|Contacts 2, 3, 4 and 5 slide (node
m40_fibre_section_without_fibres|file|1|Element 1: it takes section No 1, a fibre section that has no fibres
m41_plane_vector_along_axis|file|1|element 1: its xz_plane_vector (0, 0, 1) lies along the member's axis: the axis runs from node 1 to node 2 along (0, 0, 1)
m42_more_modes_than_the_mass_has|file|1|the mass on the model's 6 free DOFs has rank 3 (3 DOFs carry mass), so the model has 3 modes of finite frequency: at most 2 modes can be found. The eigen analysis is not run
m43_inertia_without_unit|file|1|bending_Iy should have unit of Area Moment of Inertia
m44_test_in_a_form_it_does_not_take|s/define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;/define convergence test Norm_Displacement_Increment tolerance = 1e-6 maximum_iterations = 10;/|1|Norm_Displacement_Increment takes the form: define convergence test Norm_Displacement_Increment tolerance = ... maximum_iterations = ... verbose_level = ...;
m45_column_pushed_across_by_its_axial_load|file|1|the loads at a load factor of 1 move node 5's ux, which controls the step, by
ROWS
)

# The displacements that "print node No 8" shows.
top_displacement() { sed -n 's/^Displacements *: //p' "$1" | head -1; }

cp "$FIXTURES/base.zuv" base.zuv
told=0 ran=0
while IFS='|' read -r name change status text; do
  [ -z "$name" ] && continue
  mkdir -p "$name"
  if [ "$change" = file ]; then
    cp "$FIXTURES/$name.zuv" "$name/$name.zuv"
  else
    sed "$change" base.zuv > "$name/$name.zuv"
    cmp -s base.zuv "$name/$name.zuv" && fail "$name: the change leaves base.zuv as it is"
  fi
  cp t3_record.txt short_record.txt "$name/"
  (cd "$name" && "$VESK" -n -f "$name.zuv" </dev/null > out.txt 2>&1)
  got=$?
  if [ "$status" = runs ]; then
    ran=$((ran + 1))
    [ "$got" = 0 ] || fail "$name: runs as written, but ended with status $got"
    if grep -qiE "warning|error|hint|fail!|does not fit|not a word" "$name/out.txt"; then
      fail "$name: runs as written, but said:"; grep -iE "warning|error|hint|fail!|does not fit|not a word" "$name/out.txt" | head -3
    fi
  else
    told=$((told + 1))
    [ "$got" = "$status" ] || fail "$name: ended with status $got, expected $status"
    grep -qF -- "$text" "$name/out.txt" || { fail "$name: no \"$text\""; tail -5 "$name/out.txt"; }
  fi
done <<<"$TABLE"

# The inputs that run as written give the answer of the input as it stands:
# the brick on 4-DOF nodes whose fourth DOF is held moves as on 3-DOF nodes
# (its fourth displacement 0), and a modulus 1000 times smaller gives a linear
# elastic brick 1000 times the displacements.
mkdir -p base && cp base.zuv base/ && (cd base && "$VESK" -n -f base.zuv </dev/null > out.txt 2>&1) ||
  fail "base.zuv does not run: status $?"
read -r bx by bz <<<"$(top_displacement base/out.txt)"
read -r px py pz pp <<<"$(top_displacement m30_4dof_nodes_p_fixed/out.txt)"
read -r kx ky kz <<<"$(top_displacement m19_kPa_for_MPa/out.txt)"
awk -v b="$bx $by $bz" -v p="$px $py $pz $pp" -v k="$kx $ky $kz" 'BEGIN {
  split(b, B, " "); split(p, P, " "); split(k, K, " "); bad = 0
  if (B[3] >= 0) { print "FAIL: the base brick does not go down: " b; bad = 1 }
  # The console prints six significant digits.
  for (i = 1; i <= 3; i++) {
    if ((P[i] - B[i]) ^ 2 > (1e-5 * B[3]) ^ 2) {
      print "FAIL: m30 moves (" p ") unlike the base (" b ")"; bad = 1 }
    if ((K[i] - 1000 * B[i]) ^ 2 > (1e-5 * 1000 * B[3]) ^ 2) {
      print "FAIL: m19 moves (" k "), not 1000 times the base (" b ")"; bad = 1 }
  }
  if (P[4] != 0) { print "FAIL: m30 moves its held fourth DOF: " p; bad = 1 }
  exit bad }' || FAILED=1

echo "$told mistakes told with their cause, $ran inputs run as written"
exit $FAILED
