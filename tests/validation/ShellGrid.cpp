#include "ShellGrid.h"

#include "BrickBlock.h"

void ShellGrid::write(std::ostream& s, int material, double thickness) const {
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const auto p = at(i, j);
            s << "add node # " << node(i, j) << " at (" << exact(p[0]) << "*m, " << exact(p[1]) << "*m, "
              << exact(p[2]) << "*m) with 6 dofs;\n";
        }
    int element = 0;
    const std::string tail = " use material # " + std::to_string(material) + " thickness = " + exact(thickness) + "*m;\n";
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
            if (cells == Cells::triangles) {
                s << "add element # " << ++element << " type 3NodeShell_ANDES with nodes (" << a << ", " << b << ", "
                  << c << ")" << tail;
                s << "add element # " << ++element << " type 3NodeShell_ANDES with nodes (" << a << ", " << c << ", "
                  << d << ")" << tail;
            } else if (cells == Cells::quadsClockwise) {
                s << "add element # " << ++element << " type 4NodeShell_ANDES with nodes (" << a << ", " << d << ", "
                  << c << ", " << b << ")" << tail;
            } else {
                s << "add element # " << ++element << " type 4NodeShell_ANDES with nodes (" << a << ", " << b << ", "
                  << c << ", " << d << ")" << tail;
            }
        }
}
