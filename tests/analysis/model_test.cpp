/*
 * Tests how a domain of nodes, springs and constraints becomes a numbered system of equations. The
 * handler builds the DOF groups and FE elements and leaves negative marks in the groups' IDs. The
 * numberer turns those marks into equation numbers, which the graphs, sparse patterns and
 * integrators then read. Most tests therefore fill a domain first, link it to a handler, model and
 * numberer, call handle() and then number(), and compare the resulting IDs, tangents or warnings.
 * Matrices and vectors are formed in an AssemblyWork that groups of one size share, so several
 * tests check what survives when another group or element forms its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SpringModel.h"
#include "StaticRig.h"
#include "analysis/AssemblyWork.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "analysis/IncrementalIntegrator.h"
#include "numerics/SparsePattern.h"

namespace {

// Copies the entries, so a result taken before a renumbering is not changed by it, and a failed
// comparison prints the values.
std::vector<int> asVector(const ID& id) { return std::vector<int>(id.getData(), id.getData() + id.size()); }

// Forms nodal tangents as a factor times the mass, declares that factor
// (unless told not to) and counts the calls.
class CountingIntegrator : public IncrementalIntegrator {
public:
    CountingIntegrator() : IncrementalIntegrator(99) {}
    // Forms the stiffness alone with factor 1, so the tangent an element test reads back is the
    // spring's own stiffness.
    int formEleTangent(FE_Element* fe, AssemblyWork& work) override {
        ++eleTangents;
        fe->zeroTangent(work);
        fe->addKtToTang(1.0, work);
        return 0;
    }
    int formNodTangent(DOF_Group* g, AssemblyWork& work) override {
        ++nodTangents;
        g->zeroTangent(work);
        g->addMtoTang(massFactor, work);
        return 0;
    }
    // The last entry tells the group whether the factors may be relied on to decide if a kept
    // tangent is still current. With it false, a kept tangent is formed again at each call.
    NodalTangentFactors nodalTangentFactors() const override { return {massFactor, 0.0, 0.0, declaresFactors}; }
    int formEleResidual(FE_Element*, AssemblyWork&) override { return 0; }
    int formNodUnbalance(DOF_Group*, AssemblyWork&) override { return 0; }
    void Print(std::ostream&, int) override {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
    int eleTangents = 0;
    int nodTangents = 0;
    double massFactor = 1.0;
    bool declaresFactors = true;
};

// Only the diagonal is written, and the tests read back only diagonal entries: the mass value
// times the integrator's factor.
Matrix diagonal(int n, double value) {
    Matrix m(n, n);
    for (int i = 0; i < n; ++i) m(i, i) = value;
    return m;
}

// A domain with the given nodes (tag, DOF count) and no elements, output off.
struct Nodes {
    // The tag doubles as the first coordinate, so nodes with different tags lie at different
    // points.
    explicit Nodes(std::vector<std::pair<int, int>> list) {
        for (auto [tag, ndf] : list) domain.addNode(new Node(tag, ndf, tag, 0.0, 0.0));
    }
    Node* node(int tag) { return domain.getNode(tag); }
    Domain domain;
};

// Handler, numberer and model linked to a domain, without a driver.
struct Mapping {
    // The domain is held by link, not copied, so the tests declare their Nodes before the Mapping
    // and the Mapping is destroyed first.
    explicit Mapping(Domain& d, GraphNumberer& graphNumberer = theRCM) : numberer(graphNumberer) {
        handler.setLinks(d, model, integrator);
        numberer.setLinks(model);
        model.setLinks(d);
    }
    // Runs while all members still exist, so the model drops its groups and elements before the
    // handler goes. The members are then destroyed in reverse order of declaration: numberer,
    // handler, model, integrator.
    ~Mapping() { model.clearAll(); }
    // Leaves marks in the groups' IDs: -1 for a fixed DOF, -2 for one still to be numbered, -3 for
    // one to be numbered after all of those, -4 for one tied to a retained DOF. Returns how many
    // DOFs were marked -3, which is 0 when no list of last nodes is given.
    int handle(const ID* last = nullptr) { return handler.handle(last); }
    int number() {
        // The argument -1 asks for no particular last DOF. The result is the number of equations
        // or a negative error code, and it is handed on unchanged after doneNumberingDOF() has
        // run.
        const int n = numberer.numberDOF(-1);
        handler.doneNumberingDOF();
        return n;
    }
    // Needs a handle() before it: without a group the node's pointer is null, and it is
    // dereferenced here unchecked.
    std::vector<int> idOf(Node* node) { return asVector(node->getDOF_GroupPtr()->getID()); }

    CountingIntegrator integrator;
    AnalysisModel model;
    PlainHandler handler;
    DOF_Numberer numberer;
};

// ---- DOF groups -----------------------------------------------------------

TEST(DOF_Group, GroupsOfOneSizeShareTheStorageOfOneWorkAndTwoWorksDoNotMeet) {
    // Addresses are compared, not values. Groups of one size hand back the same matrix object from
    // one work, so a reference obtained from one group shows other numbers once the next group of
    // that size has formed its tangent. The null integrator gives access to the storage without
    // forming anything.
    Nodes n({{1, 3}, {2, 3}, {3, 257}, {4, 257}});
    DOF_Group a(0, n.node(1)), b(1, n.node(2)), c(2, n.node(3)), d(3, n.node(4));
    AssemblyWork work, other;
    EXPECT_EQ(&a.getTangent(nullptr, work), &b.getTangent(nullptr, work));
    EXPECT_EQ(&a.getUnbalance(nullptr, work), &b.getUnbalance(nullptr, work));
    EXPECT_EQ(&c.getTangent(nullptr, work), &d.getTangent(nullptr, work));
    EXPECT_EQ(c.getTangent(nullptr, work).rowCount(), 257);
    EXPECT_NE(&a.getTangent(nullptr, work), &a.getTangent(nullptr, other));
    EXPECT_NE(&a.getUnbalance(nullptr, work), &b.getUnbalance(nullptr, other));
    // FE elements of the same size have storage of their own in the work.
    EXPECT_NE(&work.tangent(AssemblyWork::Kind::FE_Element, 3), &a.getTangent(nullptr, work));
    EXPECT_EQ(DOF_Group::numGroups(), 4);
}

// Status 0 on a node asks for its tangent to be formed once and kept, and forming it sets the
// status to 1. Group a forms 5, group b then forms 7 in the storage both share, and the second
// call on a must still give 5 with the count left at 2. Had a kept only a reference to the shared
// matrix, it would read 7.
TEST(DOF_Group, ATangentFormedOnceIsKeptApartFromTheSharedStorage) {
    Nodes n({{1, 2}, {2, 2}});
    n.node(1)->setMass(diagonal(2, 5.0));
    n.node(2)->setMass(diagonal(2, 7.0));
    n.node(1)->setNodal_mass_stiffness_status(0);
    DOF_Group a(0, n.node(1)), b(1, n.node(2));
    CountingIntegrator integrator;
    AssemblyWork work;

    EXPECT_DOUBLE_EQ(a.getTangent(&integrator, work)(0, 0), 5.0);
    EXPECT_EQ(n.node(1)->getNodal_mass_stiffness_status(), 1);
    EXPECT_DOUBLE_EQ(b.getTangent(&integrator, work)(0, 0), 7.0);
    // The reused tangent is still node 1's, not what group b formed since.
    EXPECT_DOUBLE_EQ(a.getTangent(&integrator, work)(1, 1), 5.0);
    EXPECT_EQ(integrator.nodTangents, 2);
}

// The status belongs to the node and outlives any group, so a new group can meet status 1 without
// holding a tangent. It has to form one regardless of the mark. Group b goes first so that the
// shared storage holds 7: relying on the mark alone would return that instead of 5.
TEST(DOF_Group, ANodeMarkedFormedGetsItsTangentFormedOnceByANewGroup) {
    Nodes n({{1, 2}, {2, 2}});
    n.node(1)->setMass(diagonal(2, 5.0));
    n.node(2)->setMass(diagonal(2, 7.0));
    n.node(1)->setNodal_mass_stiffness_status(1);
    DOF_Group a(0, n.node(1)), b(1, n.node(2));
    CountingIntegrator integrator;
    AssemblyWork work;
    b.getTangent(&integrator, work);
    EXPECT_DOUBLE_EQ(a.getTangent(&integrator, work)(0, 0), 5.0);
    EXPECT_DOUBLE_EQ(a.getTangent(&integrator, work)(0, 0), 5.0);
    EXPECT_EQ(integrator.nodTangents, 2);
}

// A kept tangent is reusable only while the integrator declares its factors, those factors are the
// same as before, and nothing else has written to the group's tangent since.
TEST(DOF_Group, AKeptTangentIsFormedAgainWhenWhatItWasFormedWithChanged) {
    Nodes n({{1, 2}});
    n.node(1)->setMass(diagonal(2, 5.0));
    n.node(1)->setNodal_mass_stiffness_status(0);
    DOF_Group g(0, n.node(1));
    CountingIntegrator integrator;
    AssemblyWork work;
    struct Step {
        const char* what;
        std::function<void()> before;
        int formings;  // by the getTangent call that follows
        double entry;  // of the tangent it returns
    };
    // The steps run in order on one group and one integrator, so each starts from the state the
    // former left. For example, massFactor stays 2 from the third step on, which is why the later
    // entries are 2 * 5 = 10. Reordering the rows would change the expected counts.
    const std::vector<Step> steps = {
        {"first call", [] {}, 1, 5.0},
        {"same factors", [] {}, 0, 5.0},
        {"other factors", [&] { integrator.massFactor = 2.0; }, 1, 10.0},
        {"same factors again", [] {}, 0, 10.0},
        {"the mass written in by an eigen analysis",
         [&] {
             // Writes the plain mass past the integrator. The null integrator then returns just
             // that, 5, and the next call with the integrator must notice the overwriting and form
             // 10 again, although its factors have not changed.
             g.zeroTangent(work);
             g.addMtoTang(1.0, work);
             EXPECT_DOUBLE_EQ(g.getTangent(nullptr, work)(1, 1), 5.0);
         },
         1, 10.0},
        {"factors not declared", [&] { integrator.declaresFactors = false; }, 1, 10.0},
        {"factors still not declared", [] {}, 1, 10.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        // The counter runs on over all steps, so only its growth during this one call is compared.
        const int before = integrator.nodTangents;
        EXPECT_DOUBLE_EQ(g.getTangent(&integrator, work)(1, 1), step.entry);
        EXPECT_EQ(integrator.nodTangents - before, step.formings);
        EXPECT_EQ(n.node(1)->getNodal_mass_stiffness_status(), 1);
    }
}

// The two counts overlap. The expected values fit counting each negative mark as constrained and
// everything except -1 and -4 as free, so a DOF marked -2 falls in both. A fresh group of four
// gives 4 and 4, and the marks -1, -4, -2, 5 give 2 free (-2 and 5) and 3 constrained.
TEST(DOF_Group, CountsFreeAndConstrainedDOFs) {
    Nodes n({{1, 4}});
    DOF_Group g(0, n.node(1));
    EXPECT_EQ(g.getNumFreeDOF(), 4);
    EXPECT_EQ(g.getNumConstrainedDOF(), 4);
    const int marks[] = {-1, -4, -2, 5};
    for (int i = 0; i < 4; ++i) g.setID(i, marks[i]);
    EXPECT_EQ(g.getNumFreeDOF(), 2);
    EXPECT_EQ(g.getNumConstrainedDOF(), 3);

    testing::internal::CaptureStderr();
    // Location 4 is one past the end of an ID of size 4. The call is refused with a warning and
    // the ID keeps its entries.
    g.setID(4, 9);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING DOF_Group::setID - invalid location 4 in ID of size 4\n");
    EXPECT_EQ(asVector(g.getID()), (std::vector<int>{-1, -4, -2, 5}));
}

TEST(DOF_Group, WritesGlobalVectorsOnlyIntoNumberedDOFs) {
    Nodes n({{1, 3}});
    Node* node = n.node(1);
    Vector start(3);
    start(0) = 0.5;
    node->setTrialDisp(start);
    DOF_Group g(0, node);
    g.setID(0, -1);
    g.setID(1, 4);
    g.setID(2, 7);
    Vector u(8);
    // The entries differ by position, so each result shows which equation was read: DOF 1 has
    // equation 4 and takes 14, DOF 2 has equation 7 and takes 17. Size 8 is the least that holds
    // equation 7. DOF 0 has no equation and keeps its starting 0.5 both when set and when
    // incremented.
    for (int i = 0; i < 8; ++i) u(i) = 10.0 + i;

    AssemblyWork work;
    g.setNodeDisp(u, work);
    EXPECT_DOUBLE_EQ(node->getTrialDisp()(0), 0.5);
    EXPECT_DOUBLE_EQ(node->getTrialDisp()(1), 14.0);
    EXPECT_DOUBLE_EQ(node->getTrialDisp()(2), 17.0);

    g.incrNodeDisp(u, work);
    EXPECT_DOUBLE_EQ(node->getTrialDisp()(0), 0.5);
    EXPECT_DOUBLE_EQ(node->getTrialDisp()(1), 28.0);
    EXPECT_DOUBLE_EQ(node->getTrialDisp()(2), 34.0);
}

// ---- handler, numberer, FE elements ------------------------------------------

TEST(PlainHandler, FixedDOFsHaveNoEquation) {
    // Node 1 is fixed in all three DOFs and node 2 is free, so 3 of the 6 DOFs remain as
    // equations. The IDs are read before any numbering and so still show the marks.
    Nodes n({{1, 3}, {2, 3}});
    for (int d = 0; d < 3; ++d) n.domain.addSP_Constraint(new SP_Constraint(0, 1, d, 0.0, true));
    Mapping m(n.domain);
    EXPECT_EQ(m.handle(), 0);
    EXPECT_EQ(m.model.getNumEqn(), 3);
    EXPECT_EQ(m.idOf(n.node(1)), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(m.idOf(n.node(2)), (std::vector<int>{-2, -2, -2}));
}

// Each case starts from two nodes of two DOFs, that is four equations. A support takes one away,
// and a second support on the same DOF takes no more. A tie that is ignored leaves all four and
// node 2's marks at -2.
TEST(PlainHandler, ReportsConstraintsItCannotApply) {
    struct Case {
        const char* name;
        std::function<void(Domain&)> add;
        std::vector<int> id2;
        int numEqn;
        const char* warning;
    };
    auto identity = [](int k) { return Matrix(k, "identity"); };
    auto dofs = [](std::vector<int> v) { return ID(v.data(), static_cast<int>(v.size())); };
    const std::vector<Case> cases = {
        {"two supports on one DOF",
         [](Domain& d) {
             d.addSP_Constraint(new SP_Constraint(0, 2, 0, 0.0, true));
             d.addSP_Constraint(new SP_Constraint(0, 2, 0, 0.0, true));
         },
         {-1, -2}, 3, "multiple single point constraints at DOF 0 for node 2"},
        // The tie is not dropped: its retained DOF is held with the
        // supported one, leaving two equations.
        {"support and tie on one DOF: both DOFs the tie joins are held",
         [&](Domain& d) {
             d.addSP_Constraint(new SP_Constraint(0, 2, 1, 0.0, true));
             // Node 1 is the retained node and node 2 the constrained one. With DOF 1 of node 2
             // supported, DOF 1 of node 1 is held as well, so 4 - 2 = 2 equations are left and
             // node 2 shows -1 there rather than -4.
             d.addMP_Constraint(new MP_Constraint(0, 1, 2, identity(1), dofs({1}), dofs({1})));
         },
         {-2, -1}, 2, nullptr},
        {"tie with a non-identity matrix is ignored",
         [&](Domain& d) {
             Matrix c = identity(2);
             // The matrix stays square and diagonal, so only the check for ones on the diagonal
             // can turn it down.
             c(1, 1) = 0.5;
             d.addMP_Constraint(new MP_Constraint(0, 1, 2, c, dofs({0, 1}), dofs({0, 1})));
         },
         {-2, -2}, 4, "constraint matrix not identity, ignoring constraint"},
        {"tie with a non-square matrix is ignored",
         [&](Domain& d) { d.addMP_Constraint(new MP_Constraint(0, 1, 2, Matrix(1, 2), dofs({0}), dofs({0, 1}))); },
         {-2, -2}, 4, "constraint matrix not diagonal, ignoring constraint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nodes n({{1, 2}, {2, 2}});
        c.add(n.domain);
        Mapping m(n.domain);
        // Capturing starts after the domain is filled and linked, so only what handle() itself
        // prints is searched. A case with a null warning demands that no warning at all appears.
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.handle(), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.warning != nullptr) {
            EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
        }
        EXPECT_EQ(m.idOf(n.node(2)), c.id2);
        EXPECT_EQ(m.model.getNumEqn(), c.numEqn);
    }
}

// Zero elements is a valid size, not a failed allocation: both nodes still get their groups, and
// all four DOFs get equations.
TEST(PlainHandler, AModelWithoutElementsIsMapped) {
    Nodes n({{1, 2}, {2, 2}});
    Mapping m(n.domain);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.handle(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("ran out of memory"), std::string::npos);
    EXPECT_EQ(m.model.getNumDOF_Groups(), 2);
    EXPECT_EQ(m.number(), 4);
}

// Node 2 is to be numbered last and also has a support on DOF 1. The support still wins over the
// -3 mark, though with a warning, so handle() returns 2 and not 3. Node 1 takes equations 0 to 2,
// and the two remaining DOFs of node 2 take 3 and 4.
TEST(PlainHandler, NodesNumberedLastAndClearAll) {
    Nodes n({{1, 3}, {2, 3}});
    n.domain.addSP_Constraint(new SP_Constraint(0, 2, 1, 0.0, true));
    n.domain.addElement(new TestSpring(1, 1, 2, 1.0, 0.0, 3));
    Mapping m(n.domain);
    ID last(1);
    last(0) = 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.handle(&last), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("boundary sp constraint in subdomain"), std::string::npos);
    EXPECT_EQ(m.idOf(n.node(2)), (std::vector<int>{-3, -1, -3}));
    // The -3 DOFs come after every -2 DOF.
    EXPECT_EQ(m.number(), 5);
    EXPECT_EQ(m.idOf(n.node(2)), (std::vector<int>{3, -1, 4}));

    // The model lets go of the groups first, then the handler that made them clears the nodes'
    // pointers to them. The Mapping's destructor clears the model once more, so clearing an
    // already empty model has to work.
    m.model.clearAll();
    m.handler.clearAll();
    EXPECT_EQ(n.node(1)->getDOF_GroupPtr(), nullptr);
    EXPECT_EQ(n.node(2)->getDOF_GroupPtr(), nullptr);
    EXPECT_EQ(m.handler.getNumHandledFEs(), 0);
}

TEST(PlainHandler, NodesKeepNoLinkToTheGroupsOfAHandlerThatIsGone) {
    Nodes n({{1, 2}, {2, 2}, {3, 2}});
    {
        Mapping m(n.domain);
        m.handle();
        m.model.clearAll();
        // The stage ends: its handler goes without a clearAll.
    }
    for (int tag = 1; tag <= 3; ++tag) EXPECT_EQ(n.node(tag)->getDOF_GroupPtr(), nullptr);

    // A node that left the model (and was deleted) is not touched.
    Mapping m(n.domain);
    m.handle();
    m.model.clearAll();
    // removeNode() hands the node back to the caller, who deletes it. From here on the handler's
    // groups cover a node that no longer exists, and clearing the handler must still unlink nodes
    // 1 and 3.
    delete n.domain.removeNode(2);
    m.handler.clearAll();
    EXPECT_EQ(n.node(1)->getDOF_GroupPtr(), nullptr);
    EXPECT_EQ(n.node(3)->getDOF_GroupPtr(), nullptr);
}

// Reversing the order puts node 2 before node 1, so node 2 takes equations 0 and 1 and the free
// DOFs of node 1 take 2 and 3. The spring covers two DOFs per node, so its ID is 2, -1 for node 1
// followed by 0, 1 for node 2.
TEST(DOF_Numberer, NumbersInReverseCuthillMcKeeOrderAndFillsTheElements) {
    Nodes n({{1, 3}, {2, 2}});
    n.domain.addSP_Constraint(new SP_Constraint(0, 1, 1, 0.0, true));
    n.domain.addElement(new TestSpring(1, 1, 2, 1.0, 0.0, 2));
    RCM* plainRCM = new RCM(false);
    Mapping m(n.domain, *plainRCM);
    m.handle();
    EXPECT_EQ(m.number(), 4);
    EXPECT_EQ(m.idOf(n.node(2)), (std::vector<int>{0, 1}));
    EXPECT_EQ(m.idOf(n.node(1)), (std::vector<int>{2, -1, 3}));
    FE_EleIter& fes = m.model.getFEs();
    EXPECT_EQ(asVector(fes()->getID()), (std::vector<int>{2, -1, 0, 1}));

    DOF_Graph& g = m.model.getDOFGraph();
    EXPECT_EQ(g.getNumVertex(), 4);
    // The spring couples equations 2, 0 and 1 with one another, which gives three edges. Equation
    // 3 is node 1's third DOF, which no element covers, so it is a vertex of degree 0. The
    // adjacency lists are compared in order too, and that order follows the element's ID.
    EXPECT_EQ(g.getNumEdge(), 3);
    EXPECT_EQ(asVector(g.getVertexPtr(2)->getAdjacency()), (std::vector<int>{0, 1}));
    EXPECT_EQ(asVector(g.getVertexPtr(0)->getAdjacency()), (std::vector<int>{2, 1}));
    EXPECT_EQ(g.getVertexPtr(3)->getDegree(), 0);

    DOF_GroupGraph& gg = m.model.getDOFGroupGraph();
    // In the group graph there is one vertex per node. Its reference is the node's tag, and its
    // color equals the number of free DOFs, here 3 - 1 = 2.
    EXPECT_EQ(gg.getVertexPtr(0)->getRef(), 1);
    EXPECT_EQ(gg.getVertexPtr(0)->getColor(), 2);
    EXPECT_EQ(asVector(gg.getVertexPtr(1)->getAdjacency()), (std::vector<int>{0}));
}

// The tied DOFs stay at -4 until the numberer gives them the numbers of their retained DOFs. Four
// DOFs thus make two equations, and both nodes end with the same ID.
TEST(DOF_Numberer, TiedDOFsShareTheRetainedEquation) {
    Nodes n({{1, 2}, {2, 2}});
    ID both(2);
    both(0) = 0;
    both(1) = 1;
    n.domain.addMP_Constraint(new MP_Constraint(0, 1, 2, Matrix(2, "identity"), both, both));
    n.domain.addElement(new TestSpring(1, 1, 2, 1.0, 0.0, 2));
    Mapping m(n.domain);
    m.handle();
    EXPECT_EQ(m.idOf(n.node(2)), (std::vector<int>{-4, -4}));
    EXPECT_EQ(m.number(), 2);
    EXPECT_EQ(m.idOf(n.node(2)), m.idOf(n.node(1)));
    // The element lists each equation twice; no vertex is its own neighbour.
    DOF_Graph& g = m.model.getDOFGraph();
    EXPECT_EQ(asVector(g.getVertexPtr(0)->getAdjacency()), (std::vector<int>{1}));
    EXPECT_EQ(asVector(g.getVertexPtr(1)->getAdjacency()), (std::vector<int>{0}));
}

// The numberer returns an order of one entry for a model of two groups. It must be refused before
// any ID is written, so node 1 still shows -2.
TEST(DOF_Numberer, RefusesAnOrderOfTheWrongSizeAndWorksWithoutGroups) {
    class ShortNumberer : public GraphNumberer {
    public:
        ShortNumberer() : GraphNumberer(77) {}
        const ID& number(Graph&, int) override { return order; }
        const ID& number(Graph&, const ID&) override { return order; }
        ID order{1};
    };
    Nodes n({{1, 1}, {2, 1}});
    Mapping m(n.domain, *new ShortNumberer());
    m.handle();
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.numberer.numberDOF(-1), -3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Incompatible Sizes"), std::string::npos);
    EXPECT_EQ(m.idOf(n.node(1)), (std::vector<int>{-2}));

    Nodes none({});
    Mapping empty(none.domain);
    // With no groups there is nothing to number: the result is 0 and not an error, and the model's
    // equation count stays at the 7 set here.
    empty.model.setNumEqn(7);
    EXPECT_EQ(empty.numberer.numberDOF(-1), 0);
    EXPECT_EQ(empty.model.getNumEqn(), 7);
}

// Mapping uses the global theRCM by default, and each Mapping destroys its numberer at the end of
// its stage. The second stage and the direct call below both depend on theRCM outliving those
// numberers.
TEST(DOF_Numberer, LeavesTheSharedNumbererAlive) {
    for (int stage = 0; stage < 2; ++stage) {
        SpringChain chain(2);
        Mapping m(chain.domain);
        m.handle();
        EXPECT_EQ(m.number(), 2);
    }
    // Both stages' numberers are gone; the shared one still numbers.
    Graph g;
    Vertex a(0, 0), b(1, 1);
    g.addVertex(&a);
    g.addVertex(&b);
    g.addEdge(0, 1);
    EXPECT_EQ(theRCM.number(g, -1).size(), 2);
}

// Mapping holds a DOF_Numberer, so the links are made by hand here. The spring joins nodes 1 and 3
// and leaves node 2 apart, yet the equations follow the model's order 0, 1, 2. The request for a
// last DOF brings a warning, not an error.
TEST(PlainNumberer, NumbersInTheModelsOrderAndIgnoresALastDOF) {
    Nodes n({{1, 1}, {2, 1}, {3, 1}});
    n.domain.addElement(new TestSpring(1, 1, 3, 1.0));
    AnalysisModel model;
    model.setLinks(n.domain);
    CountingIntegrator integrator;
    PlainHandler handler;
    handler.setLinks(n.domain, model, integrator);
    PlainNumberer numberer;
    numberer.setLinks(model);
    handler.handle();
    testing::internal::CaptureStderr();
    EXPECT_EQ(numberer.numberDOF(5), 3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("does not use the lastDOF as requested"), std::string::npos);
    for (int tag = 1; tag <= 3; ++tag) EXPECT_EQ(n.node(tag)->getDOF_GroupPtr()->getID()(0), tag - 1);
    // There is no Mapping here whose destructor would do this, so the model is cleared by hand,
    // again before the handler.
    model.clearAll();
    handler.clearAll();
}

// The spring uses three of the six DOFs at each node. Node 1 has equations 0 to 5, and node 2,
// with its first DOF fixed, has -1 and then 6 to 10, eleven in all. The element takes the first
// three entries of each group's ID, including the -1.
TEST(FE_Element, TakesTheLeadingEquationsOfEachNode) {
    Nodes n({{1, 6}, {2, 6}});
    n.domain.addSP_Constraint(new SP_Constraint(0, 2, 0, 0.0, true));
    n.domain.addElement(new TestSpring(1, 1, 2, 1.0, 0.0, 3));
    Mapping m(n.domain, *new SimpleNumberer());
    m.handle();
    m.number();
    FE_Element* fe = m.model.getFEs()();
    EXPECT_EQ(asVector(fe->getID()), (std::vector<int>{0, 1, 2, -1, 6, 7}));

    // A fixed DOF's entry of a global vector counts as 0: K u with u = 1
    // everywhere else leaves the spring stretched by -1.
    Vector u(11);
    for (int i = 0; i < 11; ++i) u(i) = 1.0;
    // The stiffness is 1 and the spring acts on the first DOF of each node. With u = 1 at node 1
    // and 0 at the fixed DOF, the force is 2 * 1 * (1 - 0) = 2 at local entry 0 and the opposite
    // at local entry 3.
    const Vector& f = fe->getK_Force(u, 2.0, m.model.getAssemblyWork());
    EXPECT_DOUBLE_EQ(f(0), 2.0);
    EXPECT_DOUBLE_EQ(f(3), -2.0);
}

// handle() accepts the element. The mismatch, two DOFs wanted at nodes that have one, comes out
// only when the element collects its equations in setID().
TEST(FE_Element, AnElementAskingForMoreDOFsThanTheNodeHasIsRefused) {
    Nodes n({{1, 1}, {2, 1}});
    n.domain.addElement(new TestSpring(1, 1, 2, 1.0, 0.0, 2));
    Mapping m(n.domain);
    m.handle();
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.model.getFEs()()->setID(), -3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" exceeds number of dofs declraed ar nodes\n"),
              std::string::npos);
}

// Adding a matrix times zero would give the same numbers, so only the springs' call counters can
// show that the element was never asked for its matrices.
TEST(FE_Element, SkipsElementMatricesItIsToldToAddWithFactorZero) {
    SpringChain chain(1);
    Mapping m(chain.domain);
    m.handle();
    m.number();
    FE_Element* fe = m.model.getFEs()();
    AssemblyWork& work = m.model.getAssemblyWork();
    fe->zeroTangent(work);
    fe->addKtToTang(0.0, work);
    fe->addMtoTang(0.0, work);
    EXPECT_EQ(chain.springs[0]->tangentCalls, 0);
    EXPECT_EQ(chain.springs[0]->massCalls, 0);
}

// The element counterpart of the nodal tangent that is formed once. The class tag selects this
// behaviour, and status 0 asks for one forming. The truss forms 3, the second spring forms 8 in
// the storage of the same size, and the truss must still return 3 without a third forming.
TEST(FE_Element, AStochasticTrussTangentFormedOnceIsKeptApart) {
    Nodes n({{1, 1}, {2, 1}, {3, 1}});
    auto* truss = new TestSpring(1, 1, 2, 3.0, 0.0, 1, 0, FE_Element::stochasticTrussClassTag);
    truss->setElasticMaterialStatus(0);
    n.domain.addElement(truss);
    n.domain.addElement(new TestSpring(2, 2, 3, 8.0));
    Mapping m(n.domain);
    m.handle();
    m.number();
    FE_EleIter& it = m.model.getFEs();
    FE_Element* a = it();
    FE_Element* b = it();
    AssemblyWork& work = m.model.getAssemblyWork();
    EXPECT_DOUBLE_EQ(a->getTangent(&m.integrator, work)(0, 0), 3.0);
    EXPECT_EQ(truss->getElasticMaterialStatus(), 1);
    EXPECT_DOUBLE_EQ(b->getTangent(&m.integrator, work)(0, 0), 8.0);
    EXPECT_DOUBLE_EQ(a->getTangent(&m.integrator, work)(0, 0), 3.0);
    EXPECT_EQ(m.integrator.eleTangents, 2);
    // A null integrator forms nothing and is remembered as the last one.
    a->getTangent(nullptr, work);
    EXPECT_EQ(a->getLastIntegrator(), nullptr);
}

// ---- integrators ------------------------------------------------------------

TEST(LoadControl, ScalesItsIncrementByTheIterationsOfTheLastStep) {
    // The arguments are the first increment, the number of iterations aimed at, and the lower and
    // upper bounds. Each later step multiplies the increment by aimed-at over actual iterations,
    // held within the bounds.
    SpringChain chain(1);
    Mapping m(chain.domain);
    m.handle();
    m.number();
    std::unique_ptr<LinearSOE> soe(makeSystem(false));
    // The system is sized from the DOF graph, whose vertices are equations, so the numbering has
    // to come first.
    soe->setSize(m.model.getDOFGraph());
    LoadControl control(1.0, 4, 0.1, 2.0);
    control.setLinks(m.model, *soe);
    ASSERT_EQ(control.newStep(), 0);
    EXPECT_DOUBLE_EQ(chain.domain.getCurrentTime(), 1.0);
    // Three iterations instead of the four designed for: a larger increment.
    Vector dU(1);
    // The update is there only to count iterations. After three of them the next increment is 1.0
    // * 4 / 3, which lies inside the bounds 0.1 and 2.0.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(control.update(dU), 0);
    ASSERT_EQ(control.newStep(), 0);
    EXPECT_NEAR(control.getDeltaLambda(), 4.0 / 3.0, 1e-15);
    EXPECT_NEAR(chain.domain.getCurrentTime(), 1.0 + 4.0 / 3.0, 1e-15);
    // No update since: the increment runs to its bound.
    ASSERT_EQ(control.newStep(), 0);
    EXPECT_DOUBLE_EQ(control.getDeltaLambda(), 2.0);
    // A set increment is kept unscaled by the next step.
    control.setDeltaLambda(0.25);
    ASSERT_EQ(control.newStep(), 0);
    EXPECT_DOUBLE_EQ(control.getDeltaLambda(), 0.25);
}

// The four entries cover a negative number, a valid equation, another negative number, and an
// equation one past the end. Negative ones read as 0 and equation 1 reads 4.
TEST(IncrementalIntegrator, LastResponseReadsTheSolutionAtTheEquations) {
    SpringChain chain(2);
    Mapping m(chain.domain);
    m.handle();
    m.number();
    std::unique_ptr<LinearSOE> soe(makeSystem(false));
    soe->setSize(m.model.getDOFGraph());
    Vector x(2);
    x(0) = 3.0;
    x(1) = 4.0;
    soe->setX(x);
    LoadControl control(1.0, 1, 1.0, 1.0);
    control.setLinks(m.model, *soe);
    ID eqs(4);
    eqs(0) = -1;
    eqs(1) = 1;
    eqs(2) = -2;
    eqs(3) = 2;
    Vector result(4);
    // Lets the test tell an entry left alone from one set to 0: the equation outside the system
    // brings a warning and -2, but its result is not written. The other entries are filled all the
    // same.
    result(3) = 9.0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(control.getLastResponse(result, eqs), -2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("location 2in ID outside bounds 1"), std::string::npos);
    EXPECT_DOUBLE_EQ(result(0), 0.0);
    EXPECT_DOUBLE_EQ(result(1), 4.0);
    EXPECT_DOUBLE_EQ(result(2), 0.0);
    EXPECT_DOUBLE_EQ(result(3), 9.0);
}

// ---- analysis model -----------------------------------------------------------

TEST(AnalysisModel, GrowsFindsAndIteratesGroupsInOrderOfAddition) {
    // An empty model answers with null pointers and a highest DOF number of 0, so 0 can mean
    // either no numbered DOF or equation 0.
    Nodes n({{1, 1}});
    AnalysisModel model;
    EXPECT_EQ(model.getNumDOF_Groups(), 0);
    EXPECT_EQ(model.getDOFs()(), nullptr);
    EXPECT_EQ(model.getFEs()(), nullptr);
    EXPECT_EQ(model.getDOF_GroupPtr(0), nullptr);
    EXPECT_EQ(model.getMaxDOFtag(), 0);

    // The test owns the groups and the model only points to them, so clearAll() must not delete
    // them. It is called before the groups are destroyed at the end of the test.
    std::vector<std::unique_ptr<DOF_Group>> groups;
    for (int t = 0; t < 257; ++t) {
        groups.emplace_back(new DOF_Group(t, 1));
        ASSERT_TRUE(model.addDOF_Group(groups.back().get()));
    }
    EXPECT_EQ(model.getDOF_GroupPtr(256), groups[256].get());
    EXPECT_EQ(model.getDOF_GroupPtr(0), groups[0].get());
    int count = 0;
    DOF_GrpIter& it = model.getDOFs();
    while (DOF_Group* g = it()) EXPECT_EQ(g->getTag(), count++);
    EXPECT_EQ(count, 257);
    // Neither a fixed DOF nor one not yet numbered counts towards the highest number, so the
    // answer is still 0 until a group holds 12.
    groups[3]->setID(0, -1);
    EXPECT_EQ(model.getMaxDOFtag(), 0);
    groups[5]->setID(0, 12);
    EXPECT_EQ(model.getMaxDOFtag(), 12);
    model.clearAll();
    EXPECT_EQ(model.getDOFs()(), nullptr);
}

// Where every element's equations are all those of its nodes, the couplings
// told by blocks (one per node) give the system's pattern of the graph of a
// vertex per equation: the same rows, and the same positions for every
// element. Elements over some of a node's DOFs, and tied DOFs sharing an
// equation, are not told by blocks.
TEST(AnalysisModel, EquationBlocksGiveThePatternOfTheDOFGraph) {
    struct Spring {
        int a, b, dofs;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> nodes;  // tag, DOFs
        std::vector<Spring> springs;
        std::vector<std::pair<int, int>> fixed;  // node, DOF
        bool tied;
        bool blocks;
    };
    // A fixed DOF has no equation, so a spring over both DOFs of such a node still covers all its
    // equations. The first case also has a spring that lists node 4 twice and a node 5 without
    // neighbours. In the second case the spring between nodes 2 and 4 covers one of node 2's three
    // equations, which rules blocks out, and the third case drops just that spring.
    const Case cases[] = {
        {"a triangle and a branch, a fixed DOF, a node alone, a spring on one node",
         {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}},
         {{1, 2, 2}, {2, 3, 2}, {3, 1, 2}, {4, 2, 2}, {4, 4, 2}},
         {{1, 0}, {4, 1}},
         false,
         true},
        {"nodes of three DOFs beside nodes of one", {{1, 3}, {2, 3}, {3, 1}, {4, 1}}, {{1, 2, 3}, {3, 4, 1}, {2, 4, 1}},
         {}, false, false},
        {"nodes of three and of one DOF apart", {{1, 3}, {2, 3}, {3, 1}, {4, 1}}, {{1, 2, 3}, {3, 4, 1}}, {{2, 2}},
         false, true},
        {"springs over the leading DOFs", {{1, 3}, {2, 3}}, {{1, 2, 2}}, {}, false, false},
        {"tied DOFs", {{1, 2}, {2, 2}, {3, 2}}, {{1, 2, 2}, {2, 3, 2}}, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Nodes n(c.nodes);
        int tag = 0;
        for (const Spring& s : c.springs) n.domain.addElement(new TestSpring(++tag, s.a, s.b, 1.0, 0.0, s.dofs));
        int sp = 0;
        for (auto [node, dof] : c.fixed) n.domain.addSP_Constraint(new SP_Constraint(sp++, node, dof, 0.0, true));
        if (c.tied) {
            ID both(2);
            both(0) = 0;
            both(1) = 1;
            n.domain.addMP_Constraint(new MP_Constraint(0, 1, 3, Matrix(2, "identity"), both, both));
        }
        Mapping m(n.domain);
        ASSERT_GE(m.handle(), 0);
        m.number();
        EquationBlocks blocks;
        ASSERT_EQ(m.model.equationBlocks(blocks), c.blocks);
        if (!c.blocks) continue;

        SparsePattern byGraph;
        SparsePattern byBlocks;
        ASSERT_EQ(byGraph.build(m.model.getDOFGraph(), "test"), 0);
        ASSERT_EQ(byBlocks.build(m.model.getNumEqn(), blocks, "test"), 0);
        // The sizes must stop the test if they differ, since the arrays below are read up to the
        // lengths of the graph's pattern.
        ASSERT_EQ(byBlocks.size(), byGraph.size());
        ASSERT_EQ(byBlocks.triangleEntries(), byGraph.triangleEntries());
        const int rows = byGraph.size();
        // There is one start more than there are rows, the last being the end of the last row.
        EXPECT_EQ(std::vector<long>(byBlocks.rowStarts(), byBlocks.rowStarts() + rows + 1),
                  std::vector<long>(byGraph.rowStarts(), byGraph.rowStarts() + rows + 1));
        EXPECT_EQ(std::vector<int>(byBlocks.columnIndices(), byBlocks.columnIndices() + byGraph.triangleEntries()),
                  std::vector<int>(byGraph.columnIndices(), byGraph.columnIndices() + byGraph.triangleEntries()));
        FE_EleIter& fes = m.model.getFEs();
        while (FE_Element* fe = fes()) {
            std::vector<int> fromGraph, fromBlocks;
            // The positions tell where an element's entries go in the stored values. Equal
            // positions mean an element adds to the same places whichever way the pattern was
            // built.
            ASSERT_TRUE(byGraph.findPositions(fe->getID(), fromGraph));
            ASSERT_TRUE(byBlocks.findPositions(fe->getID(), fromBlocks));
            EXPECT_EQ(fromBlocks, fromGraph);
        }
    }
}

// An equation below the system's size in no block is refused as a missing
// vertex is, leaving an empty pattern.
TEST(AnalysisModel, EquationBlocksMissingAnEquationAreRefused) {
    EquationBlocks blocks;
    // One block holds equations 0 and 2, and its only neighbour is block 0, that is itself. The
    // start arrays mark where each block's entries begin, with a final entry for the end. For a
    // system of size 3, equation 1 is thus in no block.
    blocks.equations = {0, 2};
    blocks.blockStart = {0, 2};
    blocks.neighbours = {0};
    blocks.neighbourStart = {0, 1};
    SparsePattern pattern;
    testing::internal::CaptureStderr();
    EXPECT_EQ(pattern.build(3, blocks, "Owner"), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING:Owner::setSize : vertex 1 not in graph!"),
              std::string::npos);
    EXPECT_EQ(pattern.size(), 0);
    EXPECT_EQ(pattern.triangleEntries(), 0);
}

// Without setLinks() the model has no domain to forward to. The time then comes back as 0, which
// is also a valid time, so only the warning tells the two apart.
TEST(AnalysisModel, ForwardingWithoutADomainWarns) {
    AnalysisModel model;
    testing::internal::CaptureStderr();
    EXPECT_EQ(model.commitDomain(), -1);
    EXPECT_DOUBLE_EQ(model.getCurrentDomainTime(), 0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING: AnalysisModel::commitDomain. No Domain linked.\n"), std::string::npos);
    EXPECT_NE(err.find("WARNING: AnalysisModel::getCurrentDomainTime. No Domain linked.\n"), std::string::npos);
}

}  // namespace
