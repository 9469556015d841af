#include "materials/sections/repres/Cells.h"

QuadCell::QuadCell() = default;

QuadCell::QuadCell(const Matrix& vertices) : vertices(vertices) {}

// Half the sum over the edges a -> b of (y_a + y_b)(z_b - z_a).
double QuadCell::getArea() const {
    double sum = 0.0;
    for (int a = 0; a < 4; ++a) {
        const int b = (a + 1) % 4;
        sum += (vertices(a, 0) + vertices(b, 0)) * (vertices(b, 1) - vertices(a, 1));
    }
    return 0.5 * sum;
}

// The first moments as edge integrals of y z (Green's theorem): the
// centroid is (-(sum dy I), sum dz I) / A with I the integral of y z along
// the edge over its parameter.
const Vector& QuadCell::getCentroidPosition() {
    const double A = getArea();
    double sy = 0.0, sz = 0.0;
    for (int a = 0; a < 4; ++a) {
        const int b = (a + 1) % 4;
        const double ya = vertices(a, 0), za = vertices(a, 1);
        const double dy = vertices(b, 0) - ya, dz = vertices(b, 1) - za;
        const double I = ya * za + (ya * dz + za * dy) / 2.0 + dy * dz / 3.0;
        sy += dy * I;
        sz += dz * I;
    }
    centroid(0) = -sy / A;
    centroid(1) = sz / A;
    return centroid;
}

void QuadCell::Print(std::ostream& s, int) const {
    s << "\nCell Type: QuadCell";
    s << "\nVertex Coordinates: " << vertices;
}

std::ostream& operator<<(std::ostream& s, const QuadCell& cell) {
    cell.Print(s);
    return s;
}
