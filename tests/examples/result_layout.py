#!/usr/bin/env python3
"""Holds result files to the layout docs/results.md gives them.

For each file named (*.h5.zuvoutput): the root datasets and attributes of
"Whole file" (a Version Info that is the run's own), the node arrays and
time histories against n, D, T, R and the step count, the element arrays
against E, e, G and O, the class table read as the page tells (entry c for
a class tag c below 137; the MITC4 shells beyond it counted from the
per-element arrays), the energy histories (12 rows per Gauss point, and 12
rows of zeros in a model without Gauss points) and the eigen arrays (entry
0 a placeholder). Prints one line per file; ends with status 1 when a file
differs. Needs h5py and numpy.
Usage: result_layout.py FILE...
"""
import sys

import h5py
import numpy as np

ROOT = ["Model_Name", "Stage_Name", "Previous_Stage", "Version Info", "Date_and_Time_Start",
        "Date_and_Time_End", "Analysis_Options", "time", "Number_of_Time_Steps", "Number_of_Nodes",
        "Number_of_Elements", "Number_of_Gauss_Points", "Number_of_Element_Outputs",
        "Number_of_Iterations", "Process_Number", "Number_of_Processes_Used"]
CLASS_TABLE_SIZE = 137
# The rows of Element_Outputs each class writes, as the page's table of
# element outputs by class gives them.
OUTPUT_ROWS = {88: 2, 89: 24, 90: 24, 129: 24, 132: 24, 134: 24, 94: 12, 95: 12, 131: 5, 135: 5, 125: 12,
               126: 12, 91: 6, 86: 9, 87: 9, 97: 9, 98: 9, 102: 6, 103: 6, 99: 9, 100: 9, 101: 9, 107: 9,
               108: 9, 109: 9, **{c: 9 for c in range(113, 125)}}


def scalar(dataset):
    return int(np.asarray(dataset[()]).ravel()[0])


def text(dataset):
    value = np.asarray(dataset[()]).ravel()[0]
    return value.decode() if isinstance(value, bytes) else str(value)


def counted(values):
    """A count of the per-element arrays: -1 ("does not apply") is none."""
    return np.maximum(values, 0)


def layout_differences(f):
    bad = []

    def shape(path, wanted):
        if path in f and f[path].shape != wanted:
            bad.append(f"{path} has the shape {f[path].shape}, {wanted} by the page")

    for name in ROOT:
        if name not in f:
            bad.append(f"root dataset {name} missing")
    for name in ("Failed_Statements", "First_Failed_Statement"):
        if name not in f.attrs:
            bad.append(f"root attribute {name} missing")
    if bad:
        return bad
    if not text(f["Version Info"]).startswith("Version Name      : "):
        bad.append(f"Version Info does not begin with the version name: {text(f['Version Info'])[:40]!r}")
    S = scalar(f["Number_of_Time_Steps"])
    shape("time", (S,))
    n, e = scalar(f["Number_of_Nodes"]), scalar(f["Number_of_Elements"])
    G, O = scalar(f["Number_of_Gauss_Points"]), scalar(f["Number_of_Element_Outputs"])
    if (scalar(f["Process_Number"]), scalar(f["Number_of_Processes_Used"])) != (0, 1):
        bad.append("Process_Number and Number_of_Processes_Used are not 0 and 1")

    nodes = f["Model/Nodes"]
    dofs = nodes["Number_of_DOFs"][:]
    T = len(dofs)
    if (dofs > 0).sum() != n:
        bad.append(f"{(dofs > 0).sum()} node tags with DOFs, Number_of_Nodes {n}")
    D = int(dofs[dofs > 0].sum())
    shape("Model/Nodes/Index_to_Coordinates", (T,))
    shape("Model/Nodes/Index_to_Generalized_Displacements", (T,))
    shape("Model/Nodes/Coordinates", (3 * n,))
    shape("Model/Nodes/Generalized_Displacements", (D, S))
    shape("Model/Nodes/Generalized_Accelerations", (D, S))
    index = nodes["Index_to_Generalized_Displacements"][:]
    if (index[dofs <= 0] != -1).any():
        bad.append("tags without a node do not hold -1 in Index_to_Generalized_Displacements")
    R = len(nodes["Constrained_Nodes"]) if "Constrained_Nodes" in nodes else 0
    shape("Model/Nodes/Constrained_DOFs", (R,))
    shape("Model/Nodes/Support_Reactions", (R, S))

    if e > 0:
        elements = f["Model/Elements"]
        shape("Model/Elements/Element_Class_Desc", (CLASS_TABLE_SIZE,))
        classes = elements["Class_Tags"][:]
        E = len(classes)
        for name in ("Material_Tags", "Number_of_Nodes", "Index_to_Connectivity", "Number_of_Gauss_Points",
                     "Index_to_Gauss_Point_Coordinates", "Index_to_Gauss_Outputs", "Number_of_Element_Outputs",
                     "Index_to_Element_Outputs"):
            shape("Model/Elements/" + name, (E,))
        tags = np.where(classes >= 0)[0]
        if len(tags) != e:
            bad.append(f"{len(tags)} element tags with a class, Number_of_Elements {e}")
        node_counts = elements["Number_of_Nodes"][:]
        gauss_counts = counted(elements["Number_of_Gauss_Points"][:])
        output_counts = counted(elements["Number_of_Element_Outputs"][:])
        shape("Model/Elements/Connectivity", (int(node_counts[tags].sum()),))
        # Element after element: each takes its Number_of_Nodes places.
        starts = np.concatenate(([0], np.cumsum(node_counts[tags])[:-1]))
        wrong = tags[elements["Index_to_Connectivity"][:][tags] != starts]
        if len(wrong):
            bad.append(f"element {wrong[0]}'s Index_to_Connectivity is not where the nodes of the elements "
                       f"before it end ({starts[tags == wrong[0]][0]})")
        if gauss_counts[tags].sum() != G:
            bad.append(f"the elements' Gauss points add up to {gauss_counts[tags].sum()}, Number_of_Gauss_Points {G}")
        if output_counts[tags].sum() != O:
            bad.append(f"the elements' outputs add up to {output_counts[tags].sum()}, Number_of_Element_Outputs {O}")
        shape("Model/Elements/Gauss_Point_Coordinates", (3 * G,))
        shape("Model/Elements/Gauss_Outputs", (18 * G, S))
        if O > 0:
            if "Element_Outputs" not in elements:
                bad.append("Element_Outputs missing though O > 0")
            shape("Model/Elements/Element_Outputs", (O, S))
        for c in sorted(set(classes[tags])):
            rows = set(int(v) for v in output_counts[tags[classes[tags] == c]])
            if c in OUTPUT_ROWS and rows != {OUTPUT_ROWS[c]}:
                bad.append(f"class {c} writes {sorted(rows)} element-output rows, the page {OUTPUT_ROWS[c]}")
            elif c not in OUTPUT_ROWS and rows != {0}:
                bad.append(f"class {c} writes {sorted(rows)} element-output rows, which the page does not list")
        table = elements["Element_Class_Desc"][:]
        for c in sorted(set(classes[tags])):
            first = tags[classes[tags] == c][0]
            if c >= CLASS_TABLE_SIZE:
                if c not in (2024, 2025):
                    bad.append(f"class tag {c} lies beyond the class table, which the page says only of 2024 and 2025")
                continue
            code = int(table[c])
            described = (code // 1000000 % 100, code // 100 % 1000, code % 100)
            written = (node_counts[first], gauss_counts[first], output_counts[first])
            if described != tuple(int(v) for v in written):
                bad.append(f"class {c}: the table gives nodes, Gauss points, outputs {described}, "
                           f"element {first} has {tuple(int(v) for v in written)}")

    if "Energy" in f:
        energy = f["Energy"]
        for name, rows in (("Nodal_Input_Energy", n), ("Energy_Density_GP", 12 * G if G > 0 else 12),
                           ("Energy_Density_Element_Average", 12 * e), ("Energy_Element", 12 * e)):
            if name not in energy:
                bad.append(f"Energy/{name} missing")
            else:
                shape("Energy/" + name, (rows, S))
        if G == 0 and "Energy_Density_GP" in energy and np.abs(energy["Energy_Density_GP"][:]).max(initial=0) != 0:
            bad.append("Energy/Energy_Density_GP of a model without Gauss points holds values other than 0")
    elif S > 1:
        bad.append("no Energy group in a file of several steps")

    if "Eigen_Mode_Analysis" in f:
        eigen = f["Eigen_Mode_Analysis"]
        M = scalar(eigen["Number_of_Eigen_Modes"])
        for name in ("Eigen_Values", "Eigen_Frequencies", "Eigen_Periods"):
            if eigen[name].shape != (M + 1,) or eigen[name][0] != 0:
                bad.append(f"Eigen_Mode_Analysis/{name}: not M + 1 = {M + 1} entries with entry 0 at 0")
        shape("Eigen_Mode_Analysis/Eigen_Modes", (D, M + 1))
    return bad


def main(files):
    differing = 0
    for name in files:
        with h5py.File(name, "r") as f:
            bad = layout_differences(f)
        differing += bool(bad)
        print(("ok: " if not bad else "FAIL: ") + name + ("" if not bad else ": " + "; ".join(bad)))
    print("files differ from the layout of docs/results.md" if differing
          else "every file as docs/results.md lays it out")
    return 1 if differing or not files else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
