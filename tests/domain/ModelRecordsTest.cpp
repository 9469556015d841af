// The restart records of the model's own classes (nodes, loads,
// constraints): an
// object of each class writes a record that an empty object of its class, as
// the broker makes it for a restart, reads whole and writes back byte for
// byte, and a record cut short after any item is refused by an object of the
// class in another state, which keeps what it had.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../numerics/TestValues.h"
#include "domain/BeamLoads.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "domain/patterns/PathSeries.h"
#include "numerics/Matrix.h"
#include "record_checks.h"

namespace {

// What a case makes: the writer (k = 0) or the reader (k = 1), which differ
// in every value the record carries, and the empty object a restart makes.
struct ComponentCase {
    const char* name;
    std::function<MovableObject*(int k)> make;
    std::function<MovableObject*()> fresh;
};

MovableObject* elementalLoad(int classTag) { return the_serialize_broker.getNewElementalLoad(classTag); }

// A motion the imposed-motion constraints drive their DOF with; they do not
// own it.
GroundMotion& motion() {
    static GroundMotion m(nullptr, nullptr, new PathSeries(vec({0.0, 1.0}), 1.0, 1.0));
    return m;
}

// A node of each state a record can hold: the writer with committed
// kinematics, a mass, loads, R, a reaction, subdomains, locations, damping
// and penalty springs; the reader of other DOFs and coordinates holding
// only some of them.
MovableObject* node(int k) {
    if (k == 1) {
        auto* reader = new Node(9, 2, -1.0, 0.5, 0.0);
        reader->setTrialDisp(vec({0.25, -0.25}));
        reader->commitState();
        return reader;
    }
    auto* n = new Node(7, 3, 1.0, 2.0, 3.0);
    n->setTrialDisp(vec({0.1, 0.2, 0.3}));
    n->setTrialVel(vec({1.0, 2.0, 3.0}));
    n->setTrialAccel(vec({-1.0, -2.0, -3.0}));
    n->setMass(mat(3, 3, {4.0, 1.0, 0.0, 1.0, 4.0, 0.0, 0.0, 0.0, 4.0}));
    n->addUnbalancedLoad(vec({5.0, 0.0, -5.0}), 1.0);
    n->commitState();
    n->setNumColR(2);
    n->setR(1, 1, 0.5);
    n->addReactionForce(vec({1.0, 1.0, 1.0}), 2.0);
    // One subdomain: a record holds the mass divided by the subdomain count.
    n->resetAssociatedSubDomian(2);
    n->addAssociatedSubDomian(1);
    n->add_location(5);
    n->add_location(2);
    n->setDRMNodeStatus(true);
    n->setDampingFactor(0.3);
    n->addNodalPenaltyStiffness(1e9, 1);
    return n;
}

const ComponentCase kComponents[] = {
    {"Node", node, [] { return the_serialize_broker.getNewNode(Node::classTag); }},
    {"NodalLoad",
     [](int k) -> MovableObject* {
         auto* load = new NodalLoad(3 + k, 5 + k, k == 0 ? vec({1.0, -2.0, 0.5}) : vec({4.0}), k == 0);
         load->setLoadPatternTag(7 + k);
         return load;
     },
     [] { return the_serialize_broker.getNewNodalLoad(NodalLoad::classTag); }},
    {"ElementSelfWeight",
     [](int k) -> MovableObject* {
         return new ElementSelfWeight(2 + k, k == 0 ? ids({4, 9, 1}) : ids({6}), vec({0.5 * k, 0.0, -9.81 - k}));
     },
     [] { return elementalLoad(ElementSelfWeight::classTag); }},
    {"Beam3dUniformLoad",
     [](int k) -> MovableObject* {
         return new Beam3dUniformLoad(4 + k, 1.0 + k, -2.0 - k, 0.25 * (1 + k), k == 0 ? ids({8, 2}) : ids({3}));
     },
     [] { return elementalLoad(Beam3dUniformLoad::classTag); }},
    {"Beam3dPointLoad",
     [](int k) -> MovableObject* {
         return new Beam3dPointLoad(6 + k, 1.0 + k, 2.0 + k, 0.5 - 0.25 * k, k == 0 ? ids({8}) : ids({1, 2}), 3.0 + k);
     },
     [] { return elementalLoad(Beam3dPointLoad::classTag); }},
    {"BrickSurfaceLoad",
     [](int k) -> MovableObject* {
         if (k == 0)
             return new BrickSurfaceLoad(2, ids({11, 12}), 1, 2, 3, 4, 5, 6, 7, 8, 10.0, 20.0, 30.0, 40.0, 50.0,
                                         60.0, 70.0, 80.0);
         return new BrickSurfaceLoad(5, ids({3}), 9, 8, 7, 6, -1.0, -2.0, -3.0, -4.0);
     },
     [] { return elementalLoad(BrickSurfaceLoad::classTag); }},
    {"BrickSurfaceLoad_from_Contact_Pore_Pressure",
     [](int k) -> MovableObject* {
         if (k == 0)
             return new BrickSurfaceLoad_from_Contact_Pore_Pressure(5, ids({1}), 1, 2, 3, 4, 5, 6, 7, 8, 9, 21.0,
                                                                    22.0, 23.0, 24.0, 25.0, 26.0, 27.0, 28.0, 29.0);
         return new BrickSurfaceLoad_from_Contact_Pore_Pressure(6, ids({2, 4}), 4, 3, 2, 1, 31.0, 32.0, 33.0, 34.0);
     },
     [] { return elementalLoad(BrickSurfaceLoad_from_Contact_Pore_Pressure::classTag); }},
    {"SP_Constraint",
     [](int k) -> MovableObject* {
         // Constant, so that the current value is the reference value the
         // record reads back.
         auto* sp = new SP_Constraint(0, 4 + k, 2 - k, 2.0 + k, true);
         sp->setLoadPatternTag(9 + k);
         return sp;
     },
     [] { return the_serialize_broker.getNewSP(SP_Constraint::classTag); }},
    {"SP_Constraint_of_a_total_value",
     [](int k) -> MovableObject* { return new SP_Constraint(0, 4 + k, 2 - k, k == 0 ? 0.0 : -3.0, true, true); },
     [] { return the_serialize_broker.getNewSP(SP_Constraint::classTag); }},
    {"ImposedMotionSP",
     [](int k) -> MovableObject* {
         auto* sp = new ImposedMotionSP(0, 3 + k, 1 + k, motion(), 12 + k, false);
         if (k == 1) sp->switch_motion(0);
         return sp;
     },
     [] { return the_serialize_broker.getNewSP(ImposedMotionSP::classTag); }},
    {"MP_Constraint",
     [](int k) -> MovableObject* {
         if (k == 0) {
             Matrix c(2, 3);
             c(0, 0) = 1.0, c(1, 2) = -0.5, c(0, 1) = 0.25;
             return new MP_Constraint(3, 1, 2, c, ids({0, 2}), ids({0, 1, 2}));
         }
         return new MP_Constraint(8, 5, 6, Matrix(1, "identity"), ids({1}), ids({1}));
     },
     [] { return the_serialize_broker.getNewMP(MP_Constraint::classTag); }},
};

void PrintTo(const ComponentCase& c, std::ostream* os) { *os << c.name; }

class ModelRecords : public testing::TestWithParam<ComponentCase> {};

TEST_P(ModelRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    const ComponentCase& c = GetParam();
    std::unique_ptr<MovableObject> writer(c.make(0)), reader(c.make(1)), fresh(c.fresh());
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<MovableObject>(*writer, *fresh, *reader, c.name);
}

INSTANTIATE_TEST_SUITE_P(Classes, ModelRecords, testing::ValuesIn(kComponents),
                         [](const testing::TestParamInfo<ComponentCase>& info) { return std::string(info.param.name); });

}  // namespace
