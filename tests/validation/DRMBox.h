#ifndef VESK_TESTS_VALIDATION_DRMBOX_H
#define VESK_TESTS_VALIDATION_DRMBOX_H

// A box of elastic eight-node bricks shaken by the domain reduction method:
// a region of interest of inner x inner x innerDepth cells of size h under
// the free surface, wrapped in a DRM layer one cell thick, and `outside`
// layers of exterior cells around and below it; the base is fixed. Nodes and
// cells are those of a BrickBlock; cell (i, j, k) is brick 1 + i + nx (j +
// nx k).
#include <cmath>
#include <string>
#include <vector>

#include "BrickBlock.h"
#include "StageResults.h"

// A Ricker wavelet of displacement of dominant frequency fp, centred at t0,
// and its second derivative.
struct RickerPulse {
    double fp, amplitude, t0;
    double displacement(double t) const {
        const double a = std::acos(-1.0) * fp * (t - t0), a2 = a * a;
        return amplitude * (1.0 - 2.0 * a2) * std::exp(-a2);
    }
    // d2/dt2 of (1 - 2 a^2) exp(-a^2), a = pi fp (t - t0).
    double acceleration(double t) const {
        const double w = std::acos(-1.0) * fp, a = w * (t - t0), a2 = a * a;
        return amplitude * w * w * (-6.0 + 24.0 * a2 - 8.0 * a2 * a2) * std::exp(-a2);
    }
};

struct DRMBox {
    DRMBox(int outside, int inner, int innerDepth, double h);

    int outside, inner, innerDepth;
    int nx, nz;
    double h;
    BrickBlock block;
    // Grid index ranges (of nodes) of the region of interest, the DRM
    // layer's inner face included: first <= i, j <= last and k >= kFirst.
    int first, last, kFirst;

    double surface() const { return nz * h; }
    bool inside(int i, int j, int k) const {
        return i >= first && i <= last && j >= first && j <= last && k >= kFirst;
    }
    // A cell of the DRM layer: outside the region of interest, inside the
    // exterior layers.
    bool drmCell(int i, int j, int k) const;

    // The bytes of the box's DRM file: its DRM layer's elements, their nodes,
    // which of these lie on the region of interest, and with `coordinates`
    // the x, y, z of every DRM node in the order of "DRM Nodes". The bricks
    // `leftOut` are not listed (nor the nodes that only they hold). With
    // `swapped` the flags mark the layer's outer face as its boundary.
    std::string drmFile(bool coordinates, const std::vector<int>& leftOut = {}, bool swapped = false) const;
    // The model of the soil (shear-wave speed Vs, density rho, Poisson's
    // ratio nu), its fixed base, and a new loading stage `stage` without
    // element output.
    std::string model(const std::string& name, double Vs, double rho, double nu, const std::string& stage) const;
    // The largest displacement of a node outside the region of interest
    // (its inner face excluded), in any direction at any step, and that node.
    double outsidePeak(const StageResults& results, int& worstNode) const;
};

#endif
