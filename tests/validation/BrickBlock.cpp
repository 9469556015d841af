#include "BrickBlock.h"

#include <cstdio>

std::string exact(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

BrickBlock::BrickBlock(int nx, int ny, int nz, double lx, double ly, double lz)
    : nx(nx), ny(ny), nz(nz), lx(lx), ly(ly), lz(lz)
{
}

void BrickBlock::writeNodes(std::ostream& os) const
{
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                os << "add node # " << node(i, j, k) << " at (" << exact(x(i)) << "*m, " << exact(y(j)) << "*m, "
                   << exact(z(k)) << "*m) with 3 dofs;\n";
}

void BrickBlock::writeBricks(std::ostream& os, int material) const
{
    // Local nodes 1 to 4 on the upper face (t = +1) counter-clockwise seen
    // from above, starting at (+r, +s); nodes 5 to 8 below them.
    int tag = 1;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                os << "add element # " << tag++ << " type 8NodeBrick with nodes (" << node(i + 1, j + 1, k + 1)
                   << ", " << node(i, j + 1, k + 1) << ", " << node(i, j, k + 1) << ", " << node(i + 1, j, k + 1)
                   << ", " << node(i + 1, j + 1, k) << ", " << node(i, j + 1, k) << ", " << node(i, j, k) << ", "
                   << node(i + 1, j, k) << ") use material # " << material << ";\n";
            }
}

void writeElasticMaterial(std::ostream& os, int tag, double E, double nu, double rho)
{
    os << "add material # " << tag << " type linear_elastic_isotropic_3d mass_density = " << exact(rho)
       << "*kg/m^3 elastic_modulus = " << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
}

void writeOneStaticStep(std::ostream& os, const char* solver)
{
    os << "define load factor increment 1;\n"
          "define algorithm With_no_convergence_check;\n"
       << "define solver " << solver << ";\n"
       << "simulate 1 steps using static algorithm;\n";
}

void writeElasticBlock(std::ostream& os, const std::string& model, const BrickBlock& block, double E, double nu,
                       double rho)
{
    os << "model name \"" << model << "\";\n";
    writeElasticMaterial(os, 1, E, nu, rho);
    block.writeNodes(os);
    block.writeBricks(os, 1);
}

void writeClampedEnd(std::ostream& os, const BrickBlock& block)
{
    for (int k = 0; k <= block.nz; ++k)
        for (int j = 0; j <= block.ny; ++j) os << "fix node # " << block.node(0, j, k) << " dofs ux uy uz;\n";
}

void writeEndLoad(std::ostream& os, const BrickBlock& block, const char* force, double total)
{
    int load = 1;
    for (int k = 0; k <= block.nz; ++k)
        for (int j = 0; j <= block.ny; ++j)
            os << "add load # " << load++ << " to node # " << block.node(block.nx, j, k) << " type linear " << force
               << " = " << exact(total * BrickBlock::share(j, block.ny) * BrickBlock::share(k, block.nz)) << "*N;\n";
}
