#!/usr/bin/env python3
"""site_response_warned_over_profiles.py VESK WORK

The warning that a wave field's transfer amplifies its record more than
1000 times, over a table of profiles (one, three and six layers over rock),
damping ratios (0, 1e-4, 0.02 in every layer and the rock), record depths
(the rock's outcrop, within the soil at the surface, halfway down and at
the top of the rock) and compensation times, against the closed-form
transfer from the record to every boundary of the column (the propagator
of site_response_transfer_warning.py, the record's depth and the written
depths made boundaries of the same material):

- where the closed form passes 1000 somewhere in the record's band (the
  frequencies of at least 1% of its largest amplitude), the transfer's
  peaks between the frequencies of the record's transform included: warned
  once, at every compensation time. Each frequency the warning names is a
  closed-form peak past 1000 to the precision printed; its factor is the
  closed form's (at a frequency of the transform, the value there; between
  two, the peak's); one named outside the band carries the record's
  amplitude there (of its transform, as numpy computes it); and the named
  and the counted frequencies are at least as many as the closed form's
  within the band.
- elsewhere (every outcrop record, the records at the surface, the columns
  damped 2%): no warning, and the motions written are the record carried
  by the closed form, on the computation's own frequencies, to 1e-8 of
  their peak spectrum (1e-4 for an undamped column driven from its outcrop,
  whose deconvolved record carries its round-off amplified at a resonance
  on a frequency of the transform).

The undamped layer of 20 m (200 m/s over 900 m/s) with its record at 20 m
is infinite at 2.5, 7.5 and 12.5 Hz: with 16384 samples and no quiet time
12.5 Hz is a frequency of the transform, outside the record's band, where
the record still holds 1.5e-3 of its largest amplitude, and the motions
are that amplified 1e12 times and more: the frequency of the transform
where the closed form makes the record's amplitude largest is named
wherever that passes the band's edge amplified 1000 times. With quiet
time all three fall between two.
Needs numpy.
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import site_response_transfer_warning as site  # noqa: E402  (re-executes itself under a Python with numpy)

numpy = site.numpy
DT = site.DT

# Vs, rho, thickness per layer; the rock's Vs, rho.
WINDOW = "its motions depend on the length of the record's transform"
PROFILES = {
    "one layer": ([(200.0, 1900.0, 20.0)], (900.0, 2200.0)),
    "three layers": (site.LAYERS, site.ROCK),
    "six layers": ([(120.0, 1750.0, 3.0), (180.0, 1800.0, 6.0), (260.0, 1850.0, 4.0), (310.0, 1900.0, 9.0),
                    (420.0, 1950.0, 7.0), (520.0, 2000.0, 5.0)], (1100.0, 2300.0)),
}


def split(layers, depths):
    """The layers with a boundary at each of the depths (the same material
    on either side)."""
    out, top = [], 0.0
    for vs, rho, h in layers:
        cuts = sorted(d - top for d in depths if top + 1e-9 < d < top + h - 1e-9)
        last = 0.0
        for c in cuts + [h]:
            out.append((vs, rho, c - last))
            last = c
        top += h
    return out


def transfers(f, layers, rock, damping, kind, depth, written):
    """The closed-form transfer from the record to every boundary (the
    computation's boundaries: the layers', the record's depth and the
    written depths), and the boundaries' depths."""
    column = split(layers, [depth] + list(written))
    boundaries, up, k = site.closed_form(f, damping, column, rock)
    at = numpy.r_[0.0, numpy.cumsum([h for _, _, h in column])]
    with numpy.errstate(divide="ignore", invalid="ignore"):
        if kind == "outcrop":
            record = 2.0 * up
        else:
            record = boundaries[int(numpy.argmin(numpy.abs(at - depth)))]
        return [u / record for u in boundaries], at


def largest(f, layers, rock, damping, kind, depth, written):
    H, _ = transfers(f, layers, rock, damping, kind, depth, written)
    with numpy.errstate(invalid="ignore"):
        a = numpy.max(numpy.abs(H), axis=0)
    return numpy.where(numpy.isnan(a), numpy.inf, a)


def dense(low, high, per_bin, df):
    """Frequencies from `low` to `high` Hz, per_bin of them per df."""
    return numpy.linspace(low, high, int(round((high - low) / df * per_bin)) + 1)


def entries(line):
    """The frequencies a warning names: (Hz, factor or inf, between, the
    record's share there or None), and the count of the others."""
    told = line.split(" times at ", 1)[1]
    told = re.split(r", (the record's band being|within the record's band of) ", told)[0]
    out = []
    for hz, inside in re.findall(r"([0-9.e+-]+) Hz \(([^)]*)\)", told):
        factor = numpy.inf if inside.startswith("without bound") else float(inside.split(" times")[0])
        share = re.search(r"where the record holds ([0-9.e+-]+) of its largest amplitude", inside)
        out.append((float(hz), factor, "between two frequencies" in inside, float(share.group(1)) if share else None))
    others = re.search(r"and (\d+) other frequencies", told)
    return out, int(others.group(1)) if others else 0


def check_warned(case, line, x, transfer, faults):
    n = len(x)
    df = 1.0 / (n * DT)
    f = numpy.fft.rfftfreq(n, DT)
    X = numpy.abs(numpy.fft.rfft(x))
    low, high = site.band(X)
    top = X[1:].max()
    told, others = entries(line)
    if not told:
        faults.append("%s: the warning names no frequency: %s" % (case, line))
        return
    for hz, factor, between, share in told:
        what = "%s: %g Hz (%g times%s)" % (case, hz, factor, ", between" if between else "")
        b = int(round(hz / df))
        if between:
            window = numpy.linspace(hz * (1 - 1e-5), hz * (1 + 1e-5), 4001)
            closed = transfer(window).max()
            # The larger amplitude of the two frequencies either side, of
            # either pair the printed frequency's precision allows.
            content = [X[j:j + 2].max() for j in {int(window[0] / df), int(window[-1] / df)}]
        else:
            if abs(b * df - hz) > 1e-5 * hz:
                faults.append("%s: not a frequency of the transform (df %g Hz)" % (what, df))
                continue
            closed = transfer(numpy.array([b * df]))[0]
            content = [X[b]]
        if numpy.isinf(factor):
            if not closed > 1e6:
                faults.append("%s: told without bound, the closed form there %g" % (what, closed))
        elif not (closed > 1000.0 and abs(factor - closed) <= 1e-3 * closed):
            faults.append("%s: the closed form there %g" % (what, closed))
        outside = not (low <= hz / df <= high)
        if outside != (share is not None):
            faults.append("%s: %s the band (bins %d to %d), its share of the record %s told"
                          % (what, "outside" if outside else "within", low, high, "not" if outside else ""))
        elif share is not None and all(abs(share - c / top) > 1e-3 * c / top + 1e-15 for c in content):
            faults.append("%s: told the record holding %g there, its transform %s"
                          % (what, share, " or ".join("%g" % (c / top) for c in content)))
    # The frequency of the transform at which the closed form makes the
    # record's amplitude largest, where that passes the band's edge amplified
    # 1000 times, is named, within the band or outside it: itself, or the
    # peak between it and a neighbour that amplifies it so.
    with numpy.errstate(invalid="ignore"):
        made = transfer(f) * X
    b = int(numpy.nanargmax(numpy.where(numpy.isnan(made), numpy.inf, made)))
    if made[b] >= 1000.0 * 0.01 * top and not any(abs(hz / df - b) <= (1.0 if between else 1e-5 * b)
                                                  for hz, _, between, _ in told):
        faults.append("%s: %g Hz, where the closed form carries the record to %g of its largest amplitude, not "
                      "named: %s" % (case, f[b], made[b] / top, line))
    # The closed form's frequencies past 1000 within the band: its bins, and
    # its peaks between two of them.
    a = transfer(f[low:high + 1])
    expected = int(numpy.sum(a > 1000.0))
    g = dense(f[low], f[high], 64, df)
    d = transfer(g)
    peak = numpy.nonzero((d[1:-1] > 1000.0) & (d[1:-1] >= d[:-2]) & (d[1:-1] > d[2:]))[0] + 1
    expected += sum(1 for i in peak if abs(g[i] / df - round(g[i] / df)) > 1e-3)
    if len(told) + others < expected:
        faults.append("%s: %d frequencies told, the closed form passes 1000 at %d within the band: %s"
                      % (case, len(told) + others, expected, line))


def check_quiet(case, folder, x, written, transfer_at, tolerance, faults):
    n = len(x)
    f = numpy.fft.rfftfreq(n, DT)
    X = numpy.fft.rfft(x)
    for at in written:
        y = numpy.loadtxt(os.path.join(folder, "site_at_depth_%g_acc.txt" % at), comments="//")[:, 1]
        if len(y) != n:
            faults.append("%s: %d samples at %g m, not %d" % (case, len(y), at, n))
            continue
        H = transfer_at(f, at)
        Y = numpy.fft.rfft(y)
        error = numpy.max(numpy.abs(Y[1:-1] - H[1:-1] * X[1:-1])) / numpy.max(numpy.abs(H * X))
        if not error < tolerance:
            faults.append("%s: the motion at %g m departs from the closed form by %g of its peak spectrum"
                          % (case, at, error))


def main():
    site.VESK, site.WORK = VESK, WORK = sys.argv[1:3]
    os.makedirs(WORK, exist_ok=True)
    faults = []
    row = 0
    for name, (layers, rock) in PROFILES.items():
        total = sum(h for _, _, h in layers)
        for damping in (0.0, 1e-4, 0.02):
            for kind, depth in (("outcrop", 0.0), ("within", 0.0), ("within", round(total / 2.0, 3)),
                                ("within", total)):
                written = sorted({0.0, depth, total})
                times = (0.0, 2.0)
                if kind == "within" and depth == total and name != "six layers":
                    times = (0.0, 0.5, 1.0, 2.0, 3.0) if name == "one layer" else (0.0, 1.0, 2.0, 3.0)
                for compensation in times:
                    case = "%s, damping %g, %s record at %g m, compensation %g s" % (
                        name, damping, kind, depth, compensation)
                    folder = os.path.join(WORK, "case_%d" % row)
                    row += 1
                    location = "equivalent_rock_outcropping" if kind == "outcrop" else "within_soil_layer"
                    status, out = site.vesk(folder, depth, location, compensation, damping, layers, rock, written)
                    if status != 0:
                        faults.append("%s: status %d" % (case, status))
                        continue
                    x = site.padded_record(compensation)
                    n = len(x)
                    df = 1.0 / (n * DT)
                    low, high = site.band(numpy.fft.rfft(x))

                    def transfer(g):
                        return largest(g, layers, rock, damping, kind, depth, written)

                    amplified = transfer(dense(low * df, high * df, 64, df)).max() > 1000.0
                    lines = site.warnings_of(out)
                    if amplified:
                        # A column damped that little also rings past the record's transform: that is
                        # warned of once beside (its truth is held to closed forms elsewhere).
                        others = [line for line in out.splitlines() if "WARNING: wave field" in line
                                  and line not in lines and WINDOW not in line]
                        if len(lines) != 1 or others or out.count(WINDOW) > 1:
                            faults.append("%s: the closed form passes 1000 in the band; %d warnings: %s"
                                          % (case, out.count("WARNING: wave field"), lines + others))
                        else:
                            check_warned(case, lines[0], x, transfer, faults)
                    else:
                        if "WARNING: wave field" in out:
                            faults.append("%s: the closed form stays below 1000 in the band, warned: %s"
                                          % (case, [l for l in out.splitlines() if "WARNING" in l]))

                        def transfer_at(g, at):
                            H, depths = transfers(g, layers, rock, damping, kind, depth, written)
                            return H[int(numpy.argmin(numpy.abs(depths - at)))]

                        # An undamped column driven from its outcrop stands
                        # still at the top of the rock at its resonances: the
                        # deconvolution's series carries its round-off there,
                        # amplified, at the one frequency of the transform
                        # on a resonance.
                        tolerance = 1e-4 if kind == "outcrop" and damping == 0.0 else 1e-8
                        check_quiet(case, folder, x, written, transfer_at, tolerance, faults)
                    if not faults or not faults[-1].startswith(case):
                        shutil.rmtree(folder, ignore_errors=True)
    return site.report(faults, "site response warnings hold over the profiles, damping ratios, record depths and "
                               "compensation times")


if __name__ == "__main__":
    sys.exit(main())
