// Forming a brick's matrices and forces into storage the caller owns
// allocates nothing once the caller's work has seen the brick's class: the
// brick's scratch lives in the work, its results in the caller's matrices.
// Allocations are counted through a replacement of the global operator new,
// defined by CountingNew.cpp for the whole program.
#include <gtest/gtest.h>

#include <array>

#define VESK_COUNTING_NEW_COUNTERS_ONLY
#include "../domain/CountingNew.h"
#include "BrickModel.h"
#include "domain/ElementWork.h"
#include "elements/bricks/EightNodeBrickUp.h"

namespace {

// Forms everything an assembly asks of an element, twice: the second time
// must allocate nothing. Returns the allocations of the second time.
long allocationsOfFormingAgain(Element& e) {
    const int n = e.getNumDOF();
    ElementWork work;
    Matrix K(n, n), K0(n, n), M(n, n), C(n, n);
    Vector F(n), FI(n);
    auto formAll = [&] {
        EXPECT_EQ(e.formTangent(K, work), 0);
        EXPECT_EQ(e.formInitialTangent(K0, work), 0);
        EXPECT_EQ(e.formMass(M, work), 0);
        EXPECT_EQ(e.formDamping(C, work), 0);
        EXPECT_EQ(e.formResistingForce(F, work), 0);
        EXPECT_EQ(e.formResistingForceIncInertia(FI, work), 0);
    };
    formAll();
    return counting_new::allocationsOf(formAll);
}

// A linear field on the nodes, so that the forces are not zero.
std::array<double, 3> stretch(double x, double y, double z) { return {1e-3 * x, -2e-4 * z, 3e-4 * y}; }

TEST(BrickForming, FormingAgainAllocatesNothing) {
    {
        SCOPED_TRACE("eight-node brick, elastic states kept apart");
        BrickModel<EightNodeBrick> m(shearedFrustum());
        m.impose(stretch);
        ASSERT_EQ(m.brick->update(), 0);
        EXPECT_EQ(allocationsOfFormingAgain(*m.brick), 0);
    }
    {
        SCOPED_TRACE("eight-node brick in single precision");
        BrickModel<EightNodeBrickOrderTwoST> m(shearedFrustum());
        m.impose(stretch);
        ASSERT_EQ(m.brick->update(), 0);
        EXPECT_EQ(allocationsOfFormingAgain(*m.brick), 0);
    }
    {
        SCOPED_TRACE("eight-node u-p brick");
        Domain domain;
        ElasticIsotropic3DLT material(1, 2.0e7, 0.25, 1800.0);
        const Coords8 x = shearedFrustum();
        std::array<int, 8> tags{};
        for (int a = 0; a < 8; ++a) {
            tags[a] = 101 + a;
            domain.addNode(new Node(tags[a], 4, x[a][0], x[a][1], x[a][2]));
        }
        PorousMediumConstants soil;
        soil.porosity = 0.4;
        soil.alpha = 0.9;
        soil.rho_s = 2650.0;
        soil.rho_f = 1000.0;
        soil.k[0] = soil.k[1] = soil.k[2] = 1e-8;
        soil.K_s = 3.6e10;
        soil.K_f = 2.2e9;
        auto* brick = new EightNodeBrick_up(1, tags, &material, soil);
        domain.addElement(brick);
        EXPECT_EQ(allocationsOfFormingAgain(*brick), 0);
    }
}

}  // namespace
