// Increments of the von Mises nest that the points of a soil block under a
// structure's foundation met while it shook (the G/Gmax soil of Vs = 200 m/s,
// its curve through 0.99, 0.9, 0.7, 0.45, 0.25 and 0.12 at shear strains of
// 1e-5 to 1e-2): the state each started from and the strain increment of the
// sub-step that could not be integrated. Each is integrated now, its stress on
// its active surface and inside the next one, and the stress follows the
// increment continuously (a point whose answer jumps between two branches as
// Newton's iterations pass by keeps the iterations from converging).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MultiYieldPoint.h"

namespace {

using namespace testing_mys;

// The material of the block: Gmax = rho Vs^2, nu = 0.3, seven points.
Curve blockCurve() {
    Curve c;
    c.Gmax = 1900.0 * 200.0 * 200.0;
    c.nu = 0.3;
    c.ratios = {1.0, 0.99, 0.9, 0.7, 0.45, 0.25, 0.12};
    c.strains = {0.0, 1e-5, 1e-4, 3e-4, 1e-3, 3e-3, 1e-2};
    return c;
}

// A symmetric tensor from (xx, yy, zz, xy, yz, xz).
Tensor2 sym(double xx, double yy, double zz, double xy, double yz, double xz) {
    Tensor2 t;
    t[0] = xx;
    t[4] = yy;
    t[8] = zz;
    t[1] = t[3] = xy;
    t[5] = t[7] = yz;
    t[2] = t[6] = xz;
    return t;
}

// The nest with a committed state put in place.
struct Point : vonMises_multi_surface {
    using vonMises_multi_surface::vonMises_multi_surface;
    void startAt(const Tensor2& stress, const std::vector<Tensor2>& backStresses, int active) {
        committed.stress = stress;
        for (std::size_t k = 0; k < backStresses.size(); ++k) committed.alpha[k] = backStresses[k];
        committed.nActive = active;
        revertToLastCommit();
    }
};

struct Case {
    const char* name;
    Tensor2 stress;
    std::vector<Tensor2> alpha;  // surfaces 0 (the elastic state's), 1, 2, 3
    int active;
    Tensor2 increment;
};

std::vector<Case> cases() {
    const Tensor2 zero;
    return {
        // On surface 2, loaded on: the inner surface touches it at the stress.
        {"on surface 2, loaded on",
         sym(-4191.2900618486665, -4532.1341924402677, -14428.157696793784, 13.543922023490113, -2581.3439564612004,
             15.64411748313972),
         {sym(3106.9008879503449, 2810.7151510464087, -5917.6160389967536, 9.6005338549334951, -2277.1307204737427,
              -15.907819143159422),
          sym(3106.9008879503449, 2810.7151510464087, -5917.6160389967536, 9.6005338549334951, -2277.1307204737427,
              -15.907819143159422),
          sym(-283.21456811104508, -218.0733015420526, 501.28786965309769, -22.305061327024593, 184.23091615205126,
              -271.19167002867061),
          zero},
         2,
         sym(1.0398822911334851e-07, 1.4317752931998088e-07, -1.0287397953222393e-06, -3.531845645928398e-08,
             -3.3114669012538529e-07, -1.1233157417758762e-06)},
        // Inside surface 1, loaded past surface 2 in one increment.
        {"inside surface 1, past surface 2",
         sym(-554.46029690600562, 535.12993757211166, -382.64346764893475, -1054.7937332378349, 225.38604784999055,
             -14219.549262763177),
         {sym(-304.78821878881945, 592.93509097932599, -288.1468721905066, -955.22686705589763, 155.7145251261058,
              -13496.702290784662),
          sym(-304.78821878881945, 592.93509097932599, -288.1468721905066, -955.22686705589763, 155.7145251261058,
              -13496.702290784662),
          sym(-182.72651530209424, 338.58935451953874, -155.86283921744456, -505.9103270766218, 94.509959607355512,
              -7430.0147704969177),
          zero},
         0,
         sym(-6.5233356208823738e-08, 8.0508264354740376e-08, -3.7430802734300058e-09, -4.8783017793041747e-08,
             4.887715144907253e-08, -1.4589155278928312e-07)},
        // On surface 1, loaded past surface 2 (108 Pa outside it).
        {"on surface 1, past surface 2",
         sym(-5308.0576775324371, -2583.8040852931517, -3775.7828782142351, -1219.8700217596049, -6378.2286323570606,
             -1139.1548817797461),
         {sym(-1255.2774939405572, 1157.0043246058087, 98.273169334748289, -1080.5709434842552, -5669.226093773219,
              -999.46598630415804),
          sym(-1255.2774939405572, 1157.0043246058087, 98.273169334748289, -1080.5709434842552, -5669.226093773219,
              -999.46598630415804),
          sym(0.65860213189503758, -3.7340206647504033, 3.0754185328553612, 2.0012881126682238, 33.921553650261131,
              -11.148691025879669),
          zero},
         1,
         sym(-7.809637760191041e-07, 7.9922787818493855e-08, -9.2731193747947414e-08, -3.6391127661203599e-07,
             -7.2115521899049433e-07, -9.3391571009012292e-07)},
        // On surface 2, its strain standing still: the yield value there is
        // round-off of a stress of 1e4 Pa.
        {"on surface 2, no strain",
         sym(-1824.7818746758378, -4.1428420518463849, -570.2610372716465, -85.838438705359124, -38.08032971097964,
             8.9568196789739094),
         {sym(-1000.307785685629, 786.62385083758272, 213.68393484804625, -83.630125968648258, -53.398348718843373,
              760.88457733513621),
          sym(-1000.307785685629, 786.62385083758272, 213.68393484804625, -83.630125968648258, -53.398348718843373,
              760.88457733513621),
          sym(-800.09415979334688, 714.1139991871936, 85.980160606153234, -65.762868371624037, -177.3350479642863,
              6844.6637074622668),
          sym(-374.95025208807817, 446.94880098333505, -71.99854889525686, -108.53335458379246, -141.84124174659155,
              9043.4273195932601)},
         2, Tensor2{}},
    };
}

double size(const Tensor2& t) { return elastoplastic::norm(t); }

}  // namespace

TEST(MultiYieldHardIncrements, EachIsIntegratedOntoItsSurfaceAndFollowsTheIncrementContinuously) {
    const Curve curve = blockCurve();
    const multiyield::CurveSurfaces surfaces = surfacesOf(curve);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto make = [&] {
            auto p = std::make_unique<Point>(1, curve.E(), curve.nu, 1900.0, curve.points() - 1, surfaces.radii,
                                             surfaces.plasticModuli, tolerance(1e-10));
            p->startAt(c.stress, c.alpha, c.active);
            return p;
        };
        auto p = make();
        std::string err;
        int rc = 1;
        err = testing_ep::capture([&] { rc = p->setTrialStrainIncr(testing_ep::asDTensor(c.increment)); });
        ASSERT_EQ(rc, 0) << err;
        EXPECT_EQ(err, "");
        const Tensor2 sigma = testing_ep::stressOf(*p);
        const int N = static_cast<int>(p->getNumActiveYS());
        const double scale = size(sigma);
        if (N >= 1) {
            EXPECT_NEAR(p->yield_surface_val(sigma, p->backStress(N), p->getYieldSize()[N]), 0.0, 1e-8 * scale);
        }
        if (N < p->getTNYS()) {
            EXPECT_LE(p->yield_surface_val(sigma, p->backStress(N + 1), p->getYieldSize()[N + 1]), 1e-8 * scale);
        }
        // An increment larger or smaller by a millionth moves the stress by
        // about a millionth of the elastic stress of the increment, not by a
        // jump of branch.
        const double elastic = 2.0 * curve.Gmax * size(c.increment);
        for (double f : {1.0 - 1e-6, 1.0 + 1e-6}) {
            auto q = make();
            int rcq = 1;
            testing_ep::capture([&] { rcq = q->setTrialStrainIncr(testing_ep::asDTensor(f * c.increment)); });
            ASSERT_EQ(rcq, 0);
            EXPECT_LT(size(testing_ep::stressOf(*q) - sigma), 1e-5 * elastic + 1e-9 * scale) << "factor " << f;
        }
    }
}

TEST(MultiYieldHardIncrements, AnIncrementThatCannotBeIntegratedIsReportedWithItsState) {
    // Surface 1 softening nearly as fast as the elastic stiffness grows (a
    // plastic modulus of -1.99 Gmax, the corrections' denominator 0.01 Gmax):
    // its corrections overshoot and do not converge, in sub-steps either. The
    // report names the sub-step's strain increment and the state it started
    // from.
    const Curve curve = blockCurve();
    multiyield::CurveSurfaces surfaces = surfacesOf(curve);
    surfaces.plasticModuli[0] = -1.99 * curve.Gmax;
    const Case c = cases()[2];
    Point p(1, curve.E(), curve.nu, 1900.0, curve.points() - 1, surfaces.radii, surfaces.plasticModuli,
            tolerance(1e-10));
    p.startAt(c.stress, c.alpha, c.active);
    int rc = 0;
    const std::string err = testing_ep::capture([&] { rc = p.setTrialStrainIncr(testing_ep::asDTensor(c.increment)); });
    EXPECT_EQ(rc, -1);
    EXPECT_NE(err.find("vonMisesMultipleYieldSurface or vonMisesMultipleYieldSurfaceGoverGmax material 1: the sub-step that is not integrated takes the strain "
                       "increment (xx, yy, zz, xy, yz, xz) ("),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("on surface 1 of 6 (0: inside surface 1); the back stress of surface 1 is ("), std::string::npos)
        << err;
    EXPECT_NE(err.find("not even in sub-steps; the strain increment is not integrated."), std::string::npos) << err;
    // The trial state is the committed one.
    EXPECT_LT(size(testing_ep::stressOf(p) - c.stress), 1e-9 * size(c.stress));
}
