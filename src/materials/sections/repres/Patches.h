#ifndef VESK_MATERIALS_SECTIONS_REPRES_PATCHES_H
#define VESK_MATERIALS_SECTIONS_REPRES_PATCHES_H

#include <memory>
#include <ostream>
#include <vector>

#include "materials/sections/repres/Cells.h"

// A region of one uniaxial material in a fibre section, cut into cells;
// each cell becomes one fibre.
class Patch {
public:
    virtual ~Patch() = default;
    virtual void setMaterialID(int id) = 0;
    virtual int getMaterialID() const = 0;
    virtual int getNumCells() const = 0;
    // The cells in the patch's order; none (empty) when a subdivision count
    // is below 1, while getNumCells still answers the product.
    virtual std::vector<std::unique_ptr<Cell>> getCells() const = 0;
    virtual Patch* getCopy() const = 0;
    virtual void Print(std::ostream& s, int flag = 0) const = 0;
};

// A quadrilateral patch with vertices I, J, K, L (rows of a 4 x 2 matrix),
// cut bilinearly into nIJ cells from I toward J and nJK from J toward K;
// the IJ index varies fastest.
class QuadPatch : public Patch {
public:
    QuadPatch();
    QuadPatch(int materialID, int nIJ, int nJK, const Matrix& vertices);

    void setMaterialID(int id) override { materialID = id; }
    int getMaterialID() const override { return materialID; }
    void setDiscretization(int IJ, int JK) {
        nIJ = IJ;
        nJK = JK;
    }
    void getDiscretization(int& IJ, int& JK) const {
        IJ = nIJ;
        JK = nJK;
    }
    void setVertCoords(const Matrix& coordinates) { vertices = coordinates; }
    const Matrix& getVertCoords() const { return vertices; }

    int getNumCells() const override { return nIJ * nJK; }
    std::vector<std::unique_ptr<Cell>> getCells() const override;
    Patch* getCopy() const override;
    void Print(std::ostream& s, int flag = 0) const override;

private:
    int materialID = 0;
    int nIJ = 1;
    int nJK = 1;
    Matrix vertices{4, 2};
};

// A sector of a ring around a centre, from the initial to the final angle
// (degrees, from y toward z), cut into nCirc cells around and nRadial across;
// the cells are straight-edged quadrilaterals through the sector's corner
// points, the circumferential index varying fastest, rings from the inside
// out.
class CircPatch : public Patch {
public:
    CircPatch();
    CircPatch(int materialID, int nCirc, int nRadial, const Vector& centre, double internalRadius,
              double externalRadius, double initialAngle, double finalAngle);

    void setMaterialID(int id) override { materialID = id; }
    int getMaterialID() const override { return materialID; }
    void setDiscretization(int circ, int radial) {
        nCirc = circ;
        nRadial = radial;
    }
    void getDiscretization(int& circ, int& radial) const {
        circ = nCirc;
        radial = nRadial;
    }
    void setCenterPosition(const Vector& c) { centre = c; }
    const Vector& getCenterPosition() const { return centre; }
    void setRadii(double internal, double external) {
        rInt = internal;
        rExt = external;
    }
    void getRadii(double& internal, double& external) const {
        internal = rInt;
        external = rExt;
    }
    void setAngles(double initial, double final) {
        angle1 = initial;
        angle2 = final;
    }
    void getAngles(double& initial, double& final) const {
        initial = angle1;
        final = angle2;
    }

    int getNumCells() const override { return nCirc * nRadial; }
    std::vector<std::unique_ptr<Cell>> getCells() const override;
    Patch* getCopy() const override;
    void Print(std::ostream& s, int flag = 0) const override;

private:
    int materialID = 0;
    int nCirc = 1;
    int nRadial = 1;
    Vector centre{2};
    double rInt = 0.0, rExt = 0.0;
    double angle1 = 0.0, angle2 = 0.0;
};

std::ostream& operator<<(std::ostream& s, const QuadPatch& patch);
std::ostream& operator<<(std::ostream& s, const CircPatch& patch);

#endif
