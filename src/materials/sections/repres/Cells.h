#ifndef VESK_MATERIALS_SECTIONS_REPRES_CELLS_H
#define VESK_MATERIALS_SECTIONS_REPRES_CELLS_H

#include <ostream>

#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// One small area of a fibre section that becomes one fibre: its area and
// its centroid in the section's local coordinates (y, z).
class Cell {
public:
    virtual ~Cell() = default;
    virtual double getArea() const = 0;
    virtual const Vector& getCentroidPosition() = 0;
    virtual void Print(std::ostream& s, int flag = 0) const = 0;
};

// A straight-edged quadrilateral cell: vertex r is row r of a 4 x 2 matrix
// (y, z). Counterclockwise vertices give a positive area; area and centroid
// are exact for any simple quadrilateral.
class QuadCell : public Cell {
public:
    QuadCell();
    explicit QuadCell(const Matrix& vertices);

    const Matrix& getVertCoords() const { return vertices; }
    void setVertCoords(const Matrix& coordinates) { vertices = coordinates; }

    double getArea() const override;
    // Into the cell's own vector, valid until the next call on the cell.
    const Vector& getCentroidPosition() override;
    void Print(std::ostream& s, int flag = 0) const override;

private:
    Matrix vertices{4, 2};
    Vector centroid{2};
};

std::ostream& operator<<(std::ostream& s, const QuadCell& cell);

#endif
