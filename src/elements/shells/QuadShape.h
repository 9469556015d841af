#ifndef VESK_ELEMENTS_SHELLS_QUADSHAPE_H
#define VESK_ELEMENTS_SHELLS_QUADSHAPE_H

// What the four-node elements of this folder share about their parent
// square: nodes 1 to 4 at the natural corners (-1, -1), (1, -1), (1, 1),
// (-1, 1), the 2 x 2 Gauss rule and the bilinear shape functions.
namespace quad4 {

// Gauss points at plus or minus 1/sqrt(3), weight 1, numbered
// counter-clockwise from (-a, -a); Gauss point k uses material or section
// copy k.
constexpr double gaussAbscissa = 0.5773502691896258;
constexpr double sg[4] = {-gaussAbscissa, gaussAbscissa, gaussAbscissa, -gaussAbscissa};
constexpr double tg[4] = {-gaussAbscissa, -gaussAbscissa, gaussAbscissa, gaussAbscissa};
constexpr double wg[4] = {1.0, 1.0, 1.0, 1.0};

// The shape functions at (xi, eta) on the nodes' in-plane coordinates
// x[0][i], x[1][i]: shp[0][i] = dN_i/dx, shp[1][i] = dN_i/dy, shp[2][i] = N_i;
// xsj the Jacobian determinant; sx[a][b] the derivative of natural
// coordinate a by in-plane coordinate b (the inverse Jacobian). No check is
// made on xsj: the elements check their geometry once, when they are placed.
void shape2d(double xi, double eta, const double x[2][4], double shp[3][4], double& xsj, double sx[2][2]);

// The Jacobian determinant alone.
double jacobian(double xi, double eta, const double x[2][4]);

}  // namespace quad4

#endif
