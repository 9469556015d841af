#!/usr/bin/env bash
# Every u-p and u-p-U brick statement of the language reference (each form,
# and each Gauss order 1 to 6 of the forms that take one), with k_x, k_y and
# k_z in turn at 0, 1e30 and either side of the largest spread its pressure
# rows keep: a zero is refused, naming the permeability and the way on; a
# u-p brick whose permeabilities lie more than 1e12 apart (the flow terms of
# the smaller ones below the factorisation's singular pivot ratio, 1e-12, of
# the largest) is made with a warning naming them, one 0.999e12 apart without
# one; a u-p-U brick, whose permeabilities enter as the drag n^2/k, takes
# 1e30 without a word.
# Usage: porous_brick_permeabilities.sh VESK LANGUAGE_MD WORK_DIR
set -u
vesk="$(realpath "$1")"; reference="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

# Node positions in each node set's order: corners, mid-edges, centres.
p8="1,1,1 0,1,1 0,0,1 1,0,1 1,1,0 0,1,0 0,0,0 1,0,0"
p20="$p8 0.5,1,1 0,0.5,1 0.5,0,1 1,0.5,1 0.5,1,0 0,0.5,0 0.5,0,0 1,0.5,0 1,1,0.5 0,1,0.5 0,0,0.5 1,0,0.5"
p27="$p20 0.5,0.5,0.5 0.5,1,0.5 0,0.5,0.5 0.5,0,0.5 1,0.5,0.5 0.5,0.5,1 0.5,0.5,0"
names=(k_x k_y k_z)
# The values of each case, for the direction walked (the other two 1e-9).
values=(0 1e30 0.999e3 1.001e3)

forms=$(grep -o '^- \*\*`add element number {number} type [^ ]*\( using {noGPs\?} Gauss points each direction\)\? with nodes ([^`]*k_x = {k_x}[^`]*`' "$reference" |
  sed 's/^- \*\*`//; s/`$//')
[ -n "$forms" ] || { echo "the reference lists no porous brick statement"; exit 1; }
failed=0; count=0; classes=0
while IFS= read -r form; do
  type=$(sed 's/.* type \([^ ]*\) .*/\1/' <<<"$form")
  nodes=$(grep -o '{node[0-9]*}' <<<"$form" | wc -l)
  case $nodes in 8) positions=$p8 ;; 20) positions=$p20 ;; *) positions=$p27 ;; esac
  dofs=4; coupled=up; [[ $type == *upU ]] && { dofs=7; coupled=upU; }
  orders="-"; [[ $form == *" using "* ]] && orders="1 2 3 4 5 6"
  for order in $orders; do
    classes=$((classes + 1))
    script="$type-$order.zuv"
    {
      echo 'model name "m";'
      echo 'add material No 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 20*MPa poisson_ratio = 0.3;'
      tag=100; list=""
      for p in $positions; do
        IFS=, read -r x y z <<<"$p"
        echo "add node No $tag at ($x*m, $y*m, $z*m) with $dofs dofs;"
        list+="${list:+, }$tag"; tag=$((tag + 1))
      done
      element=0
      for d in 0 1 2; do
        for v in "${values[@]}"; do
          element=$((element + 1))
          k=("1e-9" "1e-9" "1e-9"); k[$d]="$v"
          statement=${form//\{number\}/$element}; statement=${statement//\{material\}/1}
          statement=${statement//\{noGPs\}/$order}; statement=${statement//\{noGP\}/$order}
          statement=$(sed 's/({node1}[^)]*)/('"$list"')/' <<<"$statement")
          statement=${statement//\{porosity\}/0.4}; statement=${statement//\{alpha\}/1}
          statement=${statement//\{rho_s\}/2650*kg\/m^3}; statement=${statement//\{rho_f\}/1000*kg\/m^3}
          statement=${statement//\{k_x\}/${k[0]}*m^3*s\/kg}; statement=${statement//\{k_y\}/${k[1]}*m^3*s\/kg}
          statement=${statement//\{k_z\}/${k[2]}*m^3*s\/kg}
          statement=${statement//\{K_s\}/36*GPa}; statement=${statement//\{K_f\}/2.2*GPa}
          echo "$statement"
        done
      done
      echo 'bye;'
    } >"$script"
    output=$("$vesk" -n -f "$script" </dev/null 2>&1)
    element=0
    for d in 0 1 2; do
      name=${names[$d]}
      for v in "${values[@]}"; do
        element=$((element + 1)); count=$((count + 1))
        refusal=$(grep -F "Error: (add element type $type) Element $element: " <<<"$output")
        warning=$(grep -F "WARNING: (add element type $type) element $element: " <<<"$output")
        problem=""
        case $v in
          0)
            way="such as 1e-30*m^3*s/kg"; [ $coupled = upU ] && way="is one of u-p bricks"
            [[ $refusal == *"$name is zero: the permeability (kx/ky/kz) is zero!"*"$way"*"the element is not made."* ]] ||
              problem="not refused naming $name and the way on" ;;
          1e30|1.001e3)
            # 1.001e3 is 1.001e12 times 1e-9, as is 1e30 far beyond it.
            shown=1e+30; [ "$v" = 1.001e3 ] && shown=1001
            if [ $coupled = up ]; then
              [[ -z $refusal && $warning == *"$name = $shown m^3*s/kg is more than 1e12 times"*"the element is made"* ]] ||
                problem="not made with the warning naming $name = $shown"
            else
              [[ -z $refusal && -z $warning ]] || problem="refused or warned of"
            fi ;;
          *)
            [[ -z $refusal && -z $warning ]] || problem="refused or warned of within the spread" ;;
        esac
        if [ -n "$problem" ]; then
          echo "$type (order $order), $name = $v: $problem"; failed=$((failed + 1))
        fi
      done
    done
  done
done <<<"$forms"
echo "$classes statement forms and orders, $count statements, $failed failed"
[ "$classes" -ge 56 ] || { echo "fewer porous brick forms than the 8 types with 6 orders each"; exit 1; }
[ "$failed" -eq 0 ]
