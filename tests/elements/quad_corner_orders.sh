#!/usr/bin/env bash
# Every four-node element of the language (the examples of its statements in
# the language reference that name four nodes), on the corners of a unit
# square and two points inside it, given in five orders: around the square
# (taken), in the two crossed (bow-tie) orders (refused, naming the crossing
# and the order around it), and with a corner pointing inward, far or just
# past the diagonal (refused, naming the corner: a shell made of the
# triangles of both diagonals would take the region of the other diagonal's
# triangles, the bilinear ones have a Jacobian that is not positive there,
# though just past the diagonal their Gauss points do not see it). A refused
# element is not made.
# Usage: quad_corner_orders.sh VESK EXAMPLES_FILE WORK_DIR
set -u
vesk="$(realpath "$1")"; examples="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0; count=0
while IFS=$'\t' read -r where example; do
  [[ "$example" =~ ^add\ element\ No\ 1\ type\ ([A-Za-z0-9_]+)\ with\ nodes\ \(1,\ 2,\ 3,\ 4\)(.*)$ ]] || continue
  type="${BASH_REMATCH[1]}"; rest="${BASH_REMATCH[2]}"
  count=$((count + 1))
  case "$type" in
    *Quad) dofs=3; material="add material No 1 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = 0.4 damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;" ;;
    *) dofs=6; material="add material No 1 type linear_elastic_isotropic_3d mass_density = 2500*kg/m^3 elastic_modulus = 30*GPa poisson_ratio = 0.2;" ;;
  esac
  section=""
  [[ "$rest" == *section_number* ]] && section="add section No 1 type Elastic_Membrane_Plate elastic_modulus = 30*GPa poisson_ratio = 0.2 thickness = 0.2*m mass_density = 2500*kg/m^3;"
  for order in "1, 2, 3, 4" "1, 2, 4, 3" "1, 3, 2, 4" "1, 2, 5, 4" "1, 2, 6, 4"; do
    dir="${type}_${order//, /}"; mkdir -p "$dir"
    cat > "$dir/test.zuv" <<SCRIPT
$material
$section
add node No 1 at (0*m, 0*m, 0*m) with $dofs dofs;
add node No 2 at (1*m, 0*m, 0*m) with $dofs dofs;
add node No 3 at (1*m, 1*m, 0*m) with $dofs dofs;
add node No 4 at (0*m, 1*m, 0*m) with $dofs dofs;
add node No 5 at (0.3*m, 0.3*m, 0*m) with $dofs dofs;
add node No 6 at (0.45*m, 0.45*m, 0*m) with $dofs dofs;
add element No 1 type $type with nodes ($order)$rest
made = NUMBER_OF_ELEMENTS;
print made;
bye;
SCRIPT
    (cd "$dir" && OMP_NUM_THREADS=1 "$vesk" -n -f test.zuv </dev/null > out.txt 2>&1)
    status=$?
    out="$dir/out.txt"
    problem=""
    case "$order" in
      "1, 2, 3, 4")
        { [ "$status" = 0 ] && grep -q "made = 1" "$out"; } || problem="the square around its corners is not taken" ;;
      "1, 2, 5, 4"|"1, 2, 6, 4")
        corner="${order:6:1}"
        if ! { [ "$status" = 1 ] && grep -q "made = 0" "$out" &&
               grep -q "is not convex: its corner at node $corner points inward" "$out"; }; then
          problem="the quadrilateral with a corner pointing inward is not refused naming the corner"
        fi ;;
      *)
        if ! { [ "$status" = 1 ] && grep -q "made = 0" "$out" &&
               grep -q "do not go around a quadrilateral: its side from node .* crosses the side from node .* (a crossed, bow-tie order); give the nodes in order around it, as (1, 2, 3, 4)" "$out"; }; then
          problem="the crossed order is not refused naming the crossing and the order around it"
        fi ;;
    esac
    if grep -Eq "FATAL|::|\(tag:" "$out"; then problem="$problem; a line names the program's internals"; fi
    if [ -n "$problem" ]; then
      echo "$where: $type with nodes ($order) (status $status): $problem"
      grep -m4 -iE "error|element 1|made" "$out"
      failed=$((failed + 1))
    fi
  done
done < "$examples"
[ "$count" -ge 6 ] || { echo "only $count four-node elements found in $examples"; exit 1; }
echo "$count four-node element statements, $failed cases wrong"
[ "$failed" -eq 0 ]
