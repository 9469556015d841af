#!/usr/bin/env python3
"""site_response_ring_window.py VESK WORK

A site response whose column rings longer than the record's transform: the
motions are computed over the transform of the record (with its quiet time
at either end), which takes the record as repeating; a column damped so
little that its ring outlasts that length wraps the ring into the record's
start, and the motions written then depend on the compensation time. Each
case is held against the closed form computed here without that wrap: the
record (as the field holds it, its quiet time included) padded with zeros
for as long as the damping takes to bring the ring below 1e-5 of itself,
carried to the surface by the closed-form transfer of the column (the
propagator of site_response_transfer_warning.py), on the written clock.

- the ten layers over rock with 0.094 % damping (below the damping the
  round-off warning asks for, the transfer below 1000 everywhere) and the
  record within the soil at 34 m, at compensation times of 0 and 20 s, and
  one layer over rock with 0.064 % damping and its record at the top of the
  rock: the surface motion is more than 1 % of its peak off the closed form,
  and the run warns once that the motions depend on the transform's length,
  naming a compensation time; a run at that time is quiet and within 1 % of
  the closed form (and, for the one layer, of a run at twice that time);
- the same ten layers damped 2 %, and damped 0.094 % with the record as the
  rock's outcrop: quiet, and within 1 % of the closed form.
Every run writes as many samples as the record holds with its quiet time.
Needs numpy.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import site_response_transfer_warning as site  # noqa: E402  (re-executes itself under a Python with numpy)

numpy = site.numpy
DT = site.DT

# Vs, rho, thickness per layer; the rock's Vs, rho.
TEN = ([(207.654, 1764.08, 8.0), (406.27, 1717.58, 6.0), (357.444, 1886.48, 2.0), (558.584, 1951.69, 6.0),
        (348.437, 1799.01, 7.0), (105.897, 1776.96, 11.0), (200.303, 1847.81, 8.0), (101.867, 2032.02, 8.0),
        (233.8, 2052.13, 3.0), (354.895, 2038.86, 9.0)], (1319.24, 2300.0))
ONE = ([(200.0, 1900.0, 20.0)], (900.0, 2200.0))
WINDOW = "its motions depend on the length of the record's transform"


def split(layers, depth):
    """The layers with a boundary at `depth` (the same material on either
    side), and the index of that boundary."""
    out, top, at = [], 0.0, None
    for vs, rho, h in layers:
        if top + 1e-9 < depth < top + h - 1e-9:
            out += [(vs, rho, depth - top), (vs, rho, top + h - depth)]
        else:
            out.append((vs, rho, h))
        top += h
    edges = numpy.r_[0.0, numpy.cumsum([h for _, _, h in out])]
    at = int(numpy.argmin(numpy.abs(edges - depth)))
    return out, at


def closed_surface(profile, damping, kind, depth, compensation):
    """The surface acceleration of the record as the field holds it, without
    the transform's wrap, on the written clock."""
    layers, rock = profile
    x = site.padded_record(compensation)
    n = len(x)
    # The ring's slowest decay: the lowest resonance of the softest layer
    # bounds it from below; 12 / (2 pi f xi) takes it below 1e-5.
    f_low = min(vs for vs, _, _ in layers) / (4.0 * sum(h for _, _, h in layers))
    tail = 12.0 / (2 * numpy.pi * f_low * damping)
    total = 1 << int(numpy.ceil(numpy.log2(n + tail / DT)))
    f = numpy.fft.rfftfreq(total, DT)
    column, at = split(layers, depth)
    boundaries, up, _ = site.closed_form(f, damping, column, rock)
    # Per unit surface motion: the record's motion is u at its depth within
    # the soil, or 2 up at the outcrop of the rock.
    reference = boundaries[at] if kind == "within" else 2.0 * up
    long = numpy.zeros(total)
    long[:n] = x
    return numpy.fft.irfft(numpy.fft.rfft(long) / reference, total)[:n]


def surface_of(folder):
    rows = numpy.loadtxt(os.path.join(folder, "site_at_depth_0_acc.txt"), comments="//")
    return rows[:, 1]


def run_case(name, profile, damping, kind, depth, compensation, faults):
    """Runs the case; returns (warned, the time it names or None, how far
    off the closed form as a part of its peak), or None after a fault."""
    folder = os.path.join(site.WORK, "%s_%g" % (name.replace(" ", "_"), compensation))
    location = "within_soil_layer" if kind == "within" else "equivalent_rock_outcropping"
    layers, rock = profile
    status, out = site.vesk(folder, depth, location, compensation, damping, layers, rock, written=(0.0,))
    case = "%s, compensation %g s" % (name, compensation)
    if status != 0:
        faults.append("%s: status %d\n%s" % (case, status, out[-1500:]))
        return None
    lines = [line for line in out.splitlines() if WINDOW in line]
    if len(lines) > 1:
        faults.append("%s: %d warnings of the transform's length, not one" % (case, len(lines)))
    named = None
    if lines:
        m = re.search(r"An add_compensation_time of at least ([0-9.e+]+) s", lines[0])
        if not m:
            faults.append("%s: the warning names no compensation time\n%s" % (case, lines[0]))
        else:
            named = float(m.group(1))
    run = surface_of(folder)
    closed = closed_surface(profile, damping, kind, depth, compensation)
    if len(run) != len(closed):
        faults.append("%s: %d samples written, where the record with its quiet time holds %d"
                      % (case, len(run), len(closed)))
        return None
    off = numpy.abs(run - closed).max() / numpy.abs(closed).max()
    return bool(lines), named, off


def main():
    site.VESK, site.WORK = sys.argv[1:3]
    os.makedirs(site.WORK, exist_ok=True)
    faults = []
    # Warned, and right at the time named.
    for name, profile, damping, depth, times, twice in (
            ("ten layers within", TEN, 0.00094, 34.0, (0.0, 20.0), False),
            ("one layer within", ONE, 0.00064, 20.0, (0.0,), True)):
        named = None
        for compensation in times:
            got = run_case(name, profile, damping, "within", depth, compensation, faults)
            if got is None:
                continue
            warned, named, off = got
            if off <= 0.01:
                faults.append("%s, compensation %g s: the case is no ring past the transform (%.3g of the peak off "
                              "the closed form)" % (name, compensation, off))
            if not warned:
                faults.append("%s, compensation %g s: %.3g of the peak off the closed form, and not warned"
                              % (name, compensation, off))
        if named is None:
            continue
        again = run_case(name, profile, damping, "within", depth, named, faults)
        if again is not None:
            warned, _, off = again
            if warned or off > 0.01:
                faults.append("%s at the time named, %g s: %s, %.3g of the peak off the closed form"
                              % (name, named, "warned" if warned else "quiet", off))
        if twice:
            doubled = run_case(name, profile, damping, "within", depth, 2 * named, faults)
            if doubled is not None:
                a = surface_of(os.path.join(site.WORK, "%s_%g" % (name.replace(" ", "_"), named)))
                b = surface_of(os.path.join(site.WORK, "%s_%g" % (name.replace(" ", "_"), 2 * named)))
                # The same record, its quiet time longer: shifted onto one clock.
                shift = int(numpy.floor(2 * named / DT)) - int(numpy.floor(named / DT))
                change = numpy.abs(b[shift:shift + len(a)] - a).max() / numpy.abs(a).max()
                if doubled[0] or change > 0.01:
                    faults.append("%s at twice the time named, %g s: %s, %.3g of the peak off the run at %g s"
                                  % (name, 2 * named, "warned" if doubled[0] else "quiet", change, named))
    # Quiet, and the closed form's.
    for name, damping, kind, depth in (("ten layers within damped 2 %", 0.02, "within", 34.0),
                                       ("ten layers outcrop", 0.00094, "outcrop", 0.0)):
        got = run_case(name, TEN, damping, kind, depth, 0.0, faults)
        if got is not None and (got[0] or got[2] > 0.01):
            faults.append("%s: %s, %.3g of the peak off the closed form"
                          % (name, "warned" if got[0] else "quiet", got[2]))
    return site.report(faults, "site responses whose column rings past the transform warned, the time named right; "
                               "the others quiet and right")


if __name__ == "__main__":
    sys.exit(main())
