#!/usr/bin/env python3
"""failed_step_advice.py VESK FIXTURES WORK

The advice of the line that ends a static run at a failed step, against what
the failed step's account showed of smaller steps (Newton's, taking the step
again from its start) and against runs that follow it:

- a u-p column whose gravity field points up (its sand, which takes no
  tension, pulled off its base), 100 iterations: the smaller steps, cut as
  far as they go, do not converge from the step's start; no smaller step is
  advised, and a run with the smallest size they were cut to fails at its
  first step too;
- the same with 10 iterations, at load factor increments of 1, 0.1 and 0.01
  and with the sub-increments on down to 0.001: the account's bound stops
  the smaller steps short of the load, and the line says that whether
  smaller steps take the step is not known, advising none as if it did, and
  names the convergence test's maximum_iterations under which the account
  runs to its end; a run given that number (the rest as it was) tells
  whether smaller steps take the step;
- small von Mises blocks (Modified_Newton, BFGS) whose smaller steps
  converged some way before the account's count stopped them: the line
  names a maximum_iterations, and a run given it tells;
- von Mises blocks of 20,000 equations or more, on which the account is
  bounded by time too (a layer of 82 x 82 bricks under Modified_Newton, a
  column of 1 x 1 x 1667 bricks under Newton): the smaller steps stopped by
  the account's count, the line names a maximum_iterations only where the
  account of the run given it, bounded by that run's time, ran to its end;
  where it names one, a run given it tells whether smaller steps take the
  step, and where it names none it advises smaller steps as before;
- the same column under BFGS allowed 4 iterations, whose smaller steps take
  more than half the time the account of a run given ten times the
  iterations would leave them (that run's step iterates on at its cheap
  BFGS pace, the smaller steps form a tangent at each iteration): the line
  names the count, ten times the step's or more, under which they take no
  more than half of it, and a run given it tells;
- a cantilever of ten corotational beams bent into half a circle by an end
  moment (M L / EI = pi) in one Modified_Newton step: Newton's smaller steps
  reach the load, and the line advises them as before; followed (Newton, the
  increment named), the run ends with status 0 at the end the chain of
  chords of an arc gives: each element's chord keeps its length (no axial
  force) and turns by M Le / EI.
"""
import math
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import h5py  # noqa: E402

from von_mises_block import block

VESK, FIXTURES, WORK = sys.argv[1:4]

SAND = ("add material No {n} type TsinghuaLiquefactionModel mass_density = 2000*kg/m^3 poisson_ratio = 0.3 "
        "initial_confining_stress = {p}*kPa liquefaction_G0 = 200 liquefaction_EXPN = 0.5 liquefaction_c_h0 = 2 "
        "liquefaction_mfc = 1.35 liquefaction_mdc = 1.1 liquefaction_dre1 = 1 liquefaction_Dre2 = 30 "
        "liquefaction_Dir = 0.3 liquefaction_Alpha = 0.02 liquefaction_gamar = 0.05 liquefaction_pa = 101*kPa "
        "liquefaction_pmin = 100*Pa;\n")


def column(iterations, increment, steps, subincrement=""):
    return ('model name "c";\n' + SAND.format(n=1, p=14.6) + SAND.format(n=2, p=4.9) +
            'upper = 2;\ninclude "up_two_brick_column.zuv";\n' +
            "".join("fix node No %d dofs p;\n" % n for n in (9, 10, 11, 12)) +
            'new loading stage "gravity";\nadd acceleration field No 1 ax = 0*g ay = 0*g az = 1*g;\n'
            "add load No 1 to all elements type self_weight use acceleration field No 1;\n"
            "define load factor increment %r;\n"
            "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-3 maximum_iterations = %d;\n"
            "define algorithm Newton;\n%sdefine solver UMFPack;\nsimulate %d steps using static algorithm;\nbye;\n"
            % (increment, iterations, subincrement, steps))


EI, LENGTH, ELEMENTS, TURN = 200e9 * 1e-6, 5.0, 10, math.pi


def arc(algorithm, increment, steps):
    s = 'model name "arc";\n'
    for i in range(ELEMENTS + 1):
        s += "add node No %d at (0*m, 0*m, %r*m) with 6 dofs;\n" % (i + 1, LENGTH / ELEMENTS * i)
    for i in range(1, ELEMENTS + 1):
        s += ("add element No %d type beam_elastic_corotational with nodes (%d, %d) cross_section = 1e-2*m^2 "
              "elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 1e-6*m^4 bending_Iy = 1e-6*m^4 "
              "bending_Iz = 1e-6*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (1, 0, 0) "
              "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n" % (i, i, i + 1))
    s += "fix node No 1 dofs all;\n" + "".join("fix node No %d dofs uy rx rz;\n" % i for i in range(2, ELEMENTS + 2))
    s += ('new loading stage "s";\nadd load No 1 to node No %d type linear My = %.10g*N*m;\n'
          % (ELEMENTS + 1, EI * TURN / LENGTH))
    s += ("define load factor increment %r;\n"
          "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 40;\n"
          "define algorithm %s;\ndefine solver UMFPack;\nsimulate %d steps using static algorithm;\nbye;\n"
          % (increment, algorithm, steps))
    return s


def run(name, script):
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(os.path.join(FIXTURES, "up_two_brick_column.zuv"), folder)
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(script)
    p = subprocess.run([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
    out = p.stdout.decode(errors="replace")
    with open(os.path.join(folder, "out.txt"), "w") as f:
        f.write(out)
    error = [line for line in out.splitlines() if line.startswith("Error: the static run's step")]
    return folder, p.returncode, out, error[0] if len(error) == 1 else None


# Advice of smaller steps, any of which the line gives only where smaller
# steps were shown to reach the load.
SMALLER = ["Take a smaller load factor increment", "take a smaller load factor increment",
           "give a smaller minimum_time_step to cut it further"]
NOT_KNOWN = "Whether smaller steps take the step is not known: those from its start were stopped at load factor 0 "
# Where no count is named: the advice of smaller steps, and what says that
# the time, not the count, kept the run from naming one.
FALLBACK = "a run with a smaller load factor increment (define load factor increment ...) tells"
TIMED_ACCOUNT = r"past the [0-9.e+-]+ s it may run \(twice the time the step's own iterations took\)"
TIMED_CHECK = ("no maximum_iterations is named: the account of this step under ten times its maximum_iterations, "
               "taken here, ")


def main():
    os.makedirs(WORK, exist_ok=True)
    faults = []

    def check(name, script, says, never):
        folder, status, out, error = run(name, script)
        mine = [] if status == 1 else ["status %d" % status]
        if error is None:
            mine.append("not one line ending the run at a failed step")
        else:
            mine += ["lacks <%s>" % text for text in says if text not in error]
            mine += ["advises <%s>" % text for text in never if text in error]
        if mine:
            faults.append("%s: %s\n    %s" % (name, "; ".join(mine), error))
        return folder, out, error, not mine

    # The smaller steps do not converge from the step's start.
    folder, out, error, ok = check(
        "up_100_iterations", column(100, 1, 1),
        ["and smaller steps from its start did not converge either (named above)",
         "No smaller load factor increment nor enable subincrement's halves is advised: Newton's steps from the "
         "step's start, cut down to "],
        SMALLER + ["give enable subincrement", "Smaller load factor increments tell"])
    if ok:
        # Followed at the size they were cut to: the first step fails too.
        finest = float(re.search(r"cut down to ([0-9.e+-]+), did not converge", error).group(1))
        folder, status, out, followed = run("up_100_iterations_at_the_finest", column(100, finest, 2))
        if status != 1 or followed is None or "step 1 of 2, from load factor 0 to" not in followed:
            faults.append("up_100_iterations at increments of %g: status %d, %s" % (finest, status, followed))
        else:
            shutil.rmtree(folder, ignore_errors=True)
    # The account's bound stops the smaller steps short of the load: the
    # line names the convergence test's maximum_iterations under which the
    # account runs to its end, and a run given it (the rest as it was) tells
    # whether smaller steps take the step.
    for name, increment, steps, subincrement in (
            ("up_10_iterations", 1, 1, ""),
            ("up_10_iterations_increment_0.1", 0.1, 10, ""),
            ("up_10_iterations_increment_0.01", 0.01, 100, ""),
            ("up_10_iterations_halved", 1, 1, "enable subincrement using minimum_time_step = 0.001;\n")):
        folder, out, error, ok = check(
            name, column(10, increment, steps, subincrement),
            ["and smaller steps from its start were stopped short of its load (named above)", NOT_KNOWN],
            SMALLER)
        if ok and "was stopped at load factor 0, short of the step's load" not in out:
            faults.append("%s: the account does not say the smaller steps stopped at load factor 0" % name)
            continue
        if not ok:
            continue
        named = re.search(r"maximum_iterations = (\d+) \(define convergence test", error)
        if named is None:
            faults.append("%s: the line names no maximum_iterations that tells\n    %s" % (name, error))
            continue
        shutil.rmtree(folder, ignore_errors=True)
        more = int(named.group(1))
        folder, status, out, followed = run(name + "_followed", column(more, increment, steps, subincrement))
        told = status == 0 or (followed is not None and NOT_KNOWN not in followed and (
            "and smaller steps from its start did not converge either" in followed or
            any(text in followed for text in SMALLER)))
        if status not in (0, 1) or not told:
            faults.append("%s followed, maximum_iterations = %d: status %d, whether smaller steps take the step "
                          "not told\n    %s" % (name, more, status, followed))
        else:
            shutil.rmtree(folder, ignore_errors=True)
    # Blocks whose smaller steps converged some way before the account's
    # count stopped them (the account of the run given more goes on from
    # where they stopped): what is named tells. And models of 20,000
    # equations or more, whose followed run's account is bounded by the
    # time that run's step takes: what is named tells there. (The column's
    # own step, on the profile solver, takes less than a second: its account
    # is bounded by its count alone; the run given ten times the iterations
    # takes some seconds.) The column under BFGS names a count: its smaller
    # steps took 0.55 to 0.9 of the time that the run given ten times the
    # iterations would leave them, measured on the wall clock, so that on a
    # machine busy with other work (the whole suite beside it) its account or
    # its check may not end within that time and no count is named. It is
    # taken up to three times: a try that names no count must say that the
    # time kept it from one (its account stopped by the time, or its check
    # of ten times the iterations stopped by or ending past the time), and
    # give the advice of smaller steps as the columns above do; where every
    # try says so, the machine was too busy to name one, and the case
    # passes with a note.
    for name, args, names in (
            ("block_modified_newton", (1, 1, 4, 80, 8, "Modified_Newton", "Absolute_Norm_Unbalanced_Force", 1e-6, 1,
                                       "0.1*MPa", "UMFPack"), True),
            ("block_bfgs", (1, 1, 2, 120, 4, "BFGS", "Relative_Norm_Displacement_Increment", 1e-8, 1, "0.1*MPa",
                            "UMFPack"), True),
            ("layer_modified_newton", (82, 82, 1, 200 * 82 * 82, 4, "Modified_Newton",
                                       "Relative_Norm_Displacement_Increment", 1e-8, 0.25, "10*kPa", "UMFPack"), False),
            ("column_newton", (1, 1, 1667, 2, 8, "Newton", "Absolute_Norm_Unbalanced_Force", 1e-6, 1, "1*MPa",
                               "ProfileSPD"), False),
            ("column_bfgs", (1, 1, 1667, 2, 4, "BFGS", "Absolute_Norm_Unbalanced_Force", 1e-6, 1, "1*MPa",
                             "ProfileSPD"), True)):
        tries = 3 if name == "column_bfgs" else 1
        timed = True
        for attempt in range(tries):
            folder, out, error, ok = check(
                name, block(*args), ["and smaller steps from its start were stopped short of its load (named above)",
                                     "Whether smaller steps take the step is not known"], SMALLER)
            if not ok or re.search(r"maximum_iterations = (\d+) \(define convergence test", error):
                break
            if tries > 1 and not (FALLBACK in error and (
                    re.search(TIMED_ACCOUNT, out) is not None or TIMED_CHECK in error)):
                timed = False
                break
            if attempt + 1 < tries:
                print("%s: no maximum_iterations named on try %d, taken again" % (name, attempt + 1))
        if not ok:
            continue
        if tries > 1 and timed and re.search(r"maximum_iterations = (\d+) \(define convergence test", error) is None:
            print("%s: no maximum_iterations named in %d tries, each saying that the time kept it from one (a busy "
                  "machine)" % (name, tries))
            shutil.rmtree(folder, ignore_errors=True)
            continue
        stopped = re.search(r"was stopped at load factor ([0-9.e+-]+), short of the step's load", out)
        if name.startswith("block_") and (stopped is None or not float(stopped.group(1)) > 0):
            faults.append("%s: the smaller steps did not converge past the step's start before they were stopped"
                          % name)
            continue
        named = re.search(r"maximum_iterations = (\d+) \(define convergence test", error)
        if named is None and names:
            faults.append("%s: the line names no maximum_iterations that tells\n    %s" % (name, error))
            continue
        if named is None:
            # Named nowhere: the advice that was given before.
            if FALLBACK not in error:
                faults.append("%s: neither a maximum_iterations nor smaller steps advised\n    %s" % (name, error))
            else:
                print("%s: no maximum_iterations named (its account not shown to end within the time of the run "
                      "given one)" % name)
                shutil.rmtree(folder, ignore_errors=True)
            continue
        shutil.rmtree(folder, ignore_errors=True)
        more = int(named.group(1))
        followed_args = args[:4] + (more,) + args[5:]
        folder, status, out, followed = run(name + "_followed", block(*followed_args))
        told = status == 0 or (followed is not None and "Whether smaller steps take the step is not known" not in followed)
        if status not in (0, 1) or not told:
            faults.append("%s followed, maximum_iterations = %d: status %d, whether smaller steps take the step "
                          "not told\n    %s" % (name, more, status, followed))
        else:
            shutil.rmtree(folder, ignore_errors=True)
    # Newton's smaller steps reach the load: advised, and followed.
    folder, out, error, ok = check(
        "arc_modified_newton", arc("Modified_Newton", 1, 1),
        ["with a smaller load factor increment (define load factor increment ...; Newton's steps of 0.125 from the "
         "step's start reached its load)"], [NOT_KNOWN, "No smaller load factor increment"])
    if ok:
        shutil.rmtree(folder, ignore_errors=True)
        folder, status, out, followed = run("arc_followed", arc("Newton", 0.125, 8))
        mine = [] if status == 0 else ["status %d" % status]
        if status == 0:
            with h5py.File(os.path.join(folder, "arc_s.h5.zuvoutput"), "r") as f:
                at = f["Model/Nodes/Index_to_Generalized_Displacements"][()][ELEMENTS + 1]
                u = f["Model/Nodes/Generalized_Displacements"][()][:, -1]
            # Chords of Le, each turned by M Le / EI from the one before.
            le, turn = LENGTH / ELEMENTS, TURN / ELEMENTS
            ux = sum(le * math.sin(turn * (k + 0.5)) for k in range(ELEMENTS))
            uz = sum(le * math.cos(turn * (k + 0.5)) for k in range(ELEMENTS)) - LENGTH
            for dof, due in ((0, ux), (2, uz), (4, TURN)):
                if abs(u[at + dof] - due) > 1e-6 * LENGTH:
                    mine.append("tip DOF %d at %.9g where the chords give %.9g" % (dof, u[at + dof], due))
        if mine:
            faults.append("arc_followed: " + "; ".join(mine))
        else:
            shutil.rmtree(folder, ignore_errors=True)
    for fault in faults:
        print("FAIL: " + fault)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
