// Cells, patches and reinforcing layers against hand geometry, and the
// section representation that collects them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "materials/sections/repres/FiberSectionRepr.h"
#include "materials/sections/UniaxialFiber3d.h"
#include "materials/uniaxial/ElasticMaterial.h"

namespace {
const double pi = std::acos(-1.0);

// The rows keep the order of the list, and that order decides the sign of the cell's area. The
// matrix is 4 x 2 whatever the list holds, so exactly four points must be given.
Matrix corners(std::initializer_list<std::array<double, 2>> points) {
    Matrix m(4, 2);
    int r = 0;
    for (const auto& p : points) {
        m(r, 0) = p[0];
        m(r, 1) = p[1];
        ++r;
    }
    return m;
}
Vector at(double y, double z) {
    Vector v(2);
    v(0) = y;
    v(1) = z;
    return v;
}
}  // namespace

TEST(Geometry, QuadCellAreaAndCentroid) {
    QuadCell square(corners({{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}}));
    EXPECT_DOUBLE_EQ(square.getArea(), 1.0);
    EXPECT_DOUBLE_EQ(square.getCentroidPosition()(0), 0.5);
    EXPECT_DOUBLE_EQ(square.getCentroidPosition()(1), 0.5);
    // The same square with its corners visited the other way round: the area is signed, +1
    // counter-clockwise and -1 clockwise.
    QuadCell clockwise(corners({{{0, 0}}, {{0, 1}}, {{1, 1}}, {{1, 0}}}));
    EXPECT_DOUBLE_EQ(clockwise.getArea(), -1.0);
    // A trapezoid (0,0), (4,0), (3,2), (1,2): area 6, centroid (2, 8/9).
    QuadCell trapezoid(corners({{{0, 0}}, {{4, 0}}, {{3, 2}}, {{1, 2}}}));
    // Parallel sides 4 and 2 at height 2 give (4 + 2) / 2 * 2 = 6. The centroid lies at 2 / 3 * (4
    // + 2 * 2) / (4 + 2) = 8 / 9 above the longer side.
    EXPECT_NEAR(trapezoid.getArea(), 6.0, 1e-15);
    EXPECT_NEAR(trapezoid.getCentroidPosition()(0), 2.0, 1e-15);
    EXPECT_NEAR(trapezoid.getCentroidPosition()(1), 8.0 / 9.0, 1e-15);
    // Repeated calls return a reference to the same vector, so a caller who needs the value after
    // the cell is gone must copy it.
    const Vector* first = &trapezoid.getCentroidPosition();
    EXPECT_EQ(first, &trapezoid.getCentroidPosition());
}

// A b x h rectangle cut into n cells across h (along y) and m across b: the
// area is b h and the sum of y^2 A over the cell centroids the midpoint rule
// b h^3 (1 - 1/n^2) / 12.
TEST(Geometry, RectanglePatchSumsToItsSecondMoment) {
    const double b = 0.35, h = 0.6;
    // With n = 1 the only row of centroids lies at y = 0 and the expected sum is 0; with n = 3 it
    // is 8/9 of b h^3 / 12. The tolerance is therefore scaled by b h^3 and not by the expected
    // value.
    for (int n : {1, 3, 10, 25}) {
        const int m = 4;
        // The first side runs along y and takes the n divisions, the second runs along z and takes
        // the m. Swapping the counts would keep the total area but change both second moments.
        QuadPatch patch(1, n, m, corners({{{-h / 2, -b / 2}}, {{h / 2, -b / 2}}, {{h / 2, b / 2}}, {{-h / 2, b / 2}}}));
        const auto cells = patch.getCells();
        ASSERT_EQ(static_cast<int>(cells.size()), n * m);
        double area = 0.0, yy = 0.0, zz = 0.0;
        for (const auto& cell : cells) {
            const double A = cell->getArea();
            const Vector& c = cell->getCentroidPosition();
            area += A;
            yy += c(0) * c(0) * A;
            zz += c(1) * c(1) * A;
        }
        EXPECT_NEAR(area, b * h, 1e-12 * b * h) << n;
        EXPECT_NEAR(yy, b * h * h * h * (1.0 - 1.0 / (n * n)) / 12.0, 1e-12 * b * h * h * h) << n;
        EXPECT_NEAR(zz, h * b * b * b * (1.0 - 1.0 / (m * m)) / 12.0, 1e-12 * h * b * b * b) << n;
    }
}

TEST(Geometry, QuadPatchCellOrder) {
    // The sides are 2 and 4 long and are cut into 2 and 4, so each of the 8 cells is a unit
    // square.
    QuadPatch patch(3, 2, 4, corners({{{-1, -2}}, {{1, -2}}, {{1, 2}}, {{-1, 2}}}));
    const auto cells = patch.getCells();
    ASSERT_EQ(cells.size(), 8u);
    for (const auto& cell : cells) EXPECT_NEAR(cell->getArea(), 1.0, 1e-15);
    // The list holds cells by their base type, and the corners are reached through QuadCell, hence
    // the cast.
    const Matrix& first = static_cast<QuadCell&>(*cells[0]).getVertCoords();
    const double expected[4][2] = {{-1, -2}, {0, -2}, {0, -1}, {-1, -1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_NEAR(first(r, c), expected[r][c], 1e-15);
    EXPECT_NEAR(cells[1]->getCentroidPosition()(0), 0.5, 1e-15);  // beside the first, along IJ
    EXPECT_NEAR(cells[1]->getCentroidPosition()(1), -1.5, 1e-15);

    QuadPatch none(3, 0, 4, corners({{{-1, -2}}, {{1, -2}}, {{1, 2}}, {{-1, 2}}}));
    EXPECT_TRUE(none.getCells().empty());
    EXPECT_EQ(none.getNumCells(), 0);
    // The count is the plain product of the divisions, -1 * 2 = -2, although the list is empty.
    // Size storage by the list and not by this number.
    CircPatch negative(3, -1, 2, at(0, 0), 1, 2, 0, 90);
    EXPECT_TRUE(negative.getCells().empty());
    EXPECT_EQ(negative.getNumCells(), -2);
}

// Straight-edged cells: each of the n_c cells of a full ring n_c x 1 is a
// trapezoid of area (R^2 - r^2) sin(2 pi / n_c) / 2.
TEST(Geometry, RingPatchAreaIsThatOfItsStraightCells) {
    const double r = 0.3, R = 0.5;
    for (int nc : {4, 7, 32}) {
        CircPatch ring(1, nc, 1, at(0.1, -0.2), r, R, 0.0, 360.0);
        const auto cells = ring.getCells();
        ASSERT_EQ(static_cast<int>(cells.size()), nc);
        double area = 0.0, ySum = 0.0;
        for (const auto& cell : cells) {
            area += cell->getArea();
            ySum += cell->getCentroidPosition()(0) * cell->getArea();
        }
        // For four cells the sine is 1 and the area is 4 / 2 * (0.25 - 0.09) = 0.32, less than the
        // true ring's 0.16 pi, because the edges are chords.
        EXPECT_NEAR(area, nc / 2.0 * (R * R - r * r) * std::sin(2 * pi / nc), 1e-12) << nc;
        // The cells are spread evenly about the centre, so their common centroid is the centre
        // itself, here y = 0.1.
        EXPECT_NEAR(ySum / area, 0.1, 1e-12) << nc;
    }
    CircPatch four(1, 4, 1, at(0, 0), 1.0, 2.0, 0.0, 360.0);
    const auto fourCells = four.getCells();   // the cells are the caller's: kept while their corners are read
    const Matrix& v = static_cast<QuadCell&>(*fourCells[0]).getVertCoords();
    EXPECT_NEAR(v(0, 0), 0.0, 1e-15);  // on the inner circle at 90 degrees
    EXPECT_NEAR(v(0, 1), 1.0, 1e-15);
    // Two rings: the inner ring first.
    CircPatch two(1, 4, 2, at(0, 0), 1.0, 3.0, 0.0, 360.0);
    // Cell 3 is the last of the inner ring, with area (4 - 1) / 2 = 1.5, and cell 4 the first of
    // the outer, with (9 - 4) / 2 = 2.5.
    EXPECT_LT(two.getCells()[3]->getArea(), two.getCells()[4]->getArea());
}

TEST(Geometry, LayersPlaceTheirBars) {
    struct Row {
        const char* name;
        std::unique_ptr<ReinfLayer> layer;
        std::vector<std::array<double, 2>> bars;
    };
    std::vector<Row> rows;
    // Both ends carry a bar, so three bars leave two gaps and the step is (2, 4) / 2 = (1, 2).
    rows.push_back({"straight of 3", std::make_unique<StraightReinfLayer>(1, 3, 0.5, at(0, 0), at(2, 4)),
                    {{{0, 0}}, {{1, 2}}, {{2, 4}}}});
    // A single bar has no gap to divide by and goes to the middle of the line.
    rows.push_back({"straight of 1", std::make_unique<StraightReinfLayer>(1, 1, 0.5, at(0, 0), at(2, 4)), {{{1, 2}}}});
    // Without angles the bars share the whole circle, and none is placed at 360 degrees, where it
    // would fall on the first.
    rows.push_back({"circle of 4", std::make_unique<CircReinfLayer>(1, 4, 0.5, at(0, 0), 1.0),
                    {{{1, 0}}, {{0, 1}}, {{-1, 0}}, {{0, -1}}}});
    // An arc with given angles has a bar at each end, as a straight layer does.
    rows.push_back({"arc of 2", std::make_unique<CircReinfLayer>(1, 2, 0.5, at(0, 0), 2.0, 0.0, 180.0),
                    {{{2, 0}}, {{-2, 0}}}});
    rows.push_back({"arc of 1 at its initial angle",
                    std::make_unique<CircReinfLayer>(1, 1, 0.5, at(1, 1), 2.0, 90.0, 180.0), {{{1, 3}}}});
    rows.push_back({"circle of 1", std::make_unique<CircReinfLayer>(1, 1, 0.5, at(1, 1), 2.0), {{{3, 1}}}});
    rows.push_back({"no bars", std::make_unique<StraightReinfLayer>(1, 0, 0.5, at(0, 0), at(2, 4)), {}});
    for (const Row& row : rows) {
        const auto bars = row.layer->getReinfBars();
        // The loop indexes the expected bars by k, so a different count must stop the test here.
        ASSERT_EQ(bars.size(), row.bars.size()) << row.name;
        for (std::size_t k = 0; k < bars.size(); ++k) {
            EXPECT_NEAR(bars[k].getPosition()(0), row.bars[k][0], 1e-15) << row.name << " bar " << k;
            EXPECT_NEAR(bars[k].getPosition()(1), row.bars[k][1], 1e-15) << row.name << " bar " << k;
            EXPECT_EQ(bars[k].getArea(), 0.5);
        }
    }
    // The last of four bars stands one step short of the full turn: 360 - 360 / 4 = 270.
    EXPECT_EQ(CircReinfLayer(1, 4, 0.5, at(0, 0), 1.0).getFinalAngle(), 270.0);

    StraightReinfLayer layer(1, 2, 0.5, at(0, 0), at(1, 0));
    layer.setReinfBarDiameter(2.0);
    // Setting the diameter also sets the area, pi * 2^2 / 4 = pi. The reverse does not hold: a new
    // area leaves the diameter as it was.
    EXPECT_NEAR(layer.getReinfBarArea(), pi, 1e-15);
    layer.setReinfBarArea(3.0);
    EXPECT_EQ(layer.getReinfBarDiameter(), 2.0);
}

TEST(Geometry, RepresentationGrowsAndKeepsCopies) {
    FiberSectionRepr repr(1, 1, 0);
    QuadPatch patch(1, 1, 1, corners({{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}}));
    for (int i = 1; i <= 3; ++i) {
        patch.setMaterialID(i);
        EXPECT_EQ(repr.addPatch(patch), 0);
    }
    // Capacity runs ahead of the count: three patches leave room for 4, and below one layer leaves
    // room for 2.
    EXPECT_EQ(repr.getMaxNumPatches(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(repr.getPatches()[i]->getMaterialID(), i + 1);
    // One patch object was added three times under different numbers, so the stored ones must be
    // copies, and changing it now must not reach them.
    patch.setMaterialID(9);
    EXPECT_EQ(repr.getPatches()[2]->getMaterialID(), 3);

    repr.addReinfLayer(StraightReinfLayer(1, 2, 0.5, at(0, 0), at(1, 0)));
    EXPECT_EQ(repr.getMaxNumReinfLayers(), 2);

    ElasticMaterial material(1, 1.0, 0.0);
    UniaxialFiber3d fibre(1, material, 1.0, at(0, 0));
    // Thirty-two fibres fill the first block exactly; only the next one makes it grow, to 64.
    for (int i = 0; i < 32; ++i) repr.addFiber(fibre);
    EXPECT_EQ(repr.getFiberCapacity(), 32);
    repr.addFiber(fibre);
    EXPECT_EQ(repr.getFiberCapacity(), 64);
    EXPECT_EQ(repr.getNumFibers(), 33);
    EXPECT_EQ(repr.getType(), 1);

    testing::internal::CaptureStderr();
    EXPECT_EQ(repr.setNumPatches(3), -1);
    // The whole text is compared, so even a newline at its end would fail the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Function FiberSectionRepr::setnumPatches not implemented yet");
}
