#ifndef VESK_ELEMENTS_BRICKS_SOLIDBRICKIMPL_H
#define VESK_ELEMENTS_BRICKS_SOLIDBRICKIMPL_H

// Member bodies of the solid brick template. Included only by the file that
// lists the instantiated brick classes, so that the template is compiled
// once.

#include <atomic>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

#include "domain/BrickSurfaceLoad.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/Node.h"
#include "domain/Channel.h"
#include "domain/FEM_ObjectBroker.h"
#include "elements/bricks/BrickGeometry.h"
#include "elements/bricks/BrickNodes.h"
#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/GaussRules.h"
#include "elements/bricks/SolidBrick.h"
#include "materials/nd/IntegrationPlace.h"

namespace brick_detail {

// Symmetric tensor components in output order: xx, yy, zz, xy, xz, yz.
inline constexpr int out_i[6] = {0, 1, 2, 0, 0, 1};
inline constexpr int out_j[6] = {0, 1, 2, 1, 2, 2};

// The variable-node brick's face with the positions whose flag (one per
// position) is not 0.
inline QuadFace4to9 flaggedFace(const ID& flags) {
    QuadFace4to9 face{0u};
    for (int k = 0; k < QuadFace4to9::nodes; ++k)
        if (flags(k) != 0) face.present |= 1u << k;
    return face;
}

// A Gauss table of a rule: column q of row g holds the rule's coordinate
// (weights false) or weight (true) of point g in direction q.
template <class Rule>
DTensor2 gaussTable(bool weights) {
    DTensor2 table(Rule::points, 3, 0.0);
    for (int g = 0; g < Rule::points; ++g)
        for (int q = 0; q < 3; ++q) table(g, q) = weights ? Rule::weight(g, q) : Rule::coordinate(g, q);
    return table;
}

// The index-notation answers of a brick's geometry queries, kept per thread
// for the node count NEN (the full-size displacement rows of H, the rest by
// node).
template <int NEN>
struct GeometryAnswers {
    DTensor2 H = DTensor2(3 * NEN, 3, 0.0);
    DTensor1 h = DTensor1(NEN, 0.0);
    DTensor2 dh = DTensor2(NEN, 3, 0.0);
    DTensor2 X = DTensor2(NEN, 3, 0.0);
    DTensor2 J = DTensor2(3, 3, 0.0);
    DTensor2 Jinv = DTensor2(3, 3, 0.0);
    DTensor2 incr = DTensor2(NEN, 3, 0.0);
    DTensor2 total = DTensor2(NEN, 3, 0.0);
    Vector areaVector = Vector(3);
};
template <int NEN>
GeometryAnswers<NEN>& geometryAnswers() {
    return ElementWork::ofThisThread().scratch<GeometryAnswers<NEN>>();
}

// The pore-pressure integrals in index notation, kept per thread for the
// node count NEN.
template <int NEN>
struct PorousAnswers {
    DTensor2 Ms = DTensor2(NEN, NEN, 0.0);
    DTensor2 H = DTensor2(NEN, NEN, 0.0);
    DTensor3 Q = DTensor3(NEN, 3, NEN, 0.0);
    DTensor4 C123 = DTensor4(NEN, 3, 3, NEN, 0.0);
    DTensor4 Kep = DTensor4(NEN, 3, 3, NEN, 0.0);
};

// The Gauss points' global coordinates, kept per thread for the rule's
// point count.
template <int NGP>
struct GaussCoordinates {
    Matrix x = Matrix(NGP, 3);
};

// A point's material seen by the stiffness kernel through its initial
// tangent (NDMaterialLT::initialTangentTensor), for the initial stiffness;
// a material of another interface is seen as it is.
template <class Material>
struct InitialTangentPoint {
    const Material& of(const Material& material) { return material; }
};
template <>
struct InitialTangentPoint<NDMaterialLT> {
    DTensor4 E = DTensor4(3, 3, 3, 3, 0.0);
    const InitialTangentPoint& of(const NDMaterialLT& material) {
        material.initialTangentTensor(E);
        return *this;
    }
    const DTensor4& getTangentTensor() const { return E; }
};

}  // namespace brick_detail

#define VESK_BRICK_TEMPLATE template <class Shape, class Rule, class Formulation, class Traits>
#define VESK_BRICK SolidBrick<Shape, Rule, Formulation, Traits>

// ------------------------------------------------------------ class-wide storage
VESK_BRICK_TEMPLATE const DTensor2 VESK_BRICK::gp_coords = brick_detail::gaussTable<Rule>(false);
VESK_BRICK_TEMPLATE const DTensor2 VESK_BRICK::gp_weight = brick_detail::gaussTable<Rule>(true);
VESK_BRICK_TEMPLATE thread_local std::vector<float> VESK_BRICK::Gauss_Output_Vector(
    VESK_BRICK::gaussOutputsPerPoint * Rule::points, 0.0f);
VESK_BRICK_TEMPLATE thread_local std::vector<float> VESK_BRICK::Energy_Density_GP_Output_Vector(12 * Rule::points,
                                                                                              0.0f);
VESK_BRICK_TEMPLATE thread_local std::vector<float> VESK_BRICK::Energy_Density_Element_Output_Vector(12, 0.0f);
VESK_BRICK_TEMPLATE thread_local std::vector<float> VESK_BRICK::Energy_Element_Output_Vector(12, 0.0f);
VESK_BRICK_TEMPLATE std::vector<float> VESK_BRICK::Energy_Total_Output_Vector(6, 0.0f);
VESK_BRICK_TEMPLATE const ID VESK_BRICK::DofList(Shape::nodes, Shape::nodes, Formulation::dofsPerNode);

// ------------------------------------------------------------ construction
VESK_BRICK_TEMPLATE
VESK_BRICK::SolidBrick(int tag, const std::array<int, NEN>& nodeTags, Material* material)
    : SolidBrick(tag, nodeTags, material, Parameters{}) {}

VESK_BRICK_TEMPLATE
VESK_BRICK::SolidBrick(int tag, const std::array<int, NEN>& nodeTags, Material* material,
                       const Parameters& constants)
    : RecordedElement(tag, Traits::classTag) {
    initialise();
    parameters = constants;
    setMaterialTag(material->getTag());
    rho = Formulation::density(parameters, *material);
    if (!keepPointStates(material))
        for (PointRecord& point : points) point.material.reset(material->getCopy());
    for (int a = 0; a < NEN; ++a) connectedExternalNodes(a) = nodeTags[a];
    takePresentNodes();
}

VESK_BRICK_TEMPLATE
bool VESK_BRICK::keepPointStates(Material* material) {
    if constexpr (defersUpdate) {
        auto* source = dynamic_cast<NDMaterialLT*>(material);
        if (source == nullptr) return false;
        auto* elasticSource = dynamic_cast<ElasticMaterialLT*>(source);
        const bool elasticLaw =
            elasticSource != nullptr && elasticSource->isLinearElastic() && elasticSource->statesKeptApart();
        if (!elasticLaw && source->keptStates() == nullptr) return false;
        // The law of the last brick made of each kind, while a brick holds it.
        static std::weak_ptr<SharedLaw> lastElastic, lastKeeping;
        std::shared_ptr<SharedLaw> law = SharedLaw::lastOr(
            elasticLaw ? lastElastic : lastKeeping,
            [&](NDMaterialLT& prototype) {
                return elasticLaw ? static_cast<const ElasticMaterialLT&>(prototype).sameLaw(*elasticSource)
                                  : prototype.keptStates()->sameKeptLaw(*source);
            },
            [&]() -> std::shared_ptr<SharedLaw> {
                std::unique_ptr<NDMaterialLT> copy(source->getCopy());
                auto made = std::make_shared<SharedLaw>();
                if (elasticLaw) {
                    auto* elasticCopy = dynamic_cast<ElasticMaterialLT*>(copy.get());
                    // The kept values hold the points' states whole while they
                    // stay symmetric, as a law whose fresh state and tangent
                    // are keeps them.
                    if (elasticCopy == nullptr || !elasticCopy->symmetricStates()) return nullptr;
                    elasticCopy->storeCommitted(made->initial);
                } else if (copy == nullptr || copy->keptStates() == nullptr) {
                    return nullptr;
                }
                made->law = std::move(copy);
                return made;
            });
        if (!law) return false;
        if (elasticLaw) {
            elastic.committed = std::make_unique<double[]>(kKept * NGP);
            for (int g = 0; g < NGP; ++g)
                std::copy(law->initial, law->initial + kKept, &elastic.committed[kKept * g]);
        } else {
            // Every point starts in the state of a fresh copy, as its own object would.
            elastic.states = std::make_unique<KeptPointStates>(NGP, *law->law->keptStates());
        }
        elastic.law = std::move(law);
        return true;
    } else {
        (void)material;
        return false;
    }
}

VESK_BRICK_TEMPLATE
NDMaterialLT& VESK_BRICK::loadLawPoint(int g, bool withStrain, PointWork* work) const {
    if constexpr (defersUpdate) {
        NDMaterialLT& law = threadLaw();
        elastic.states->load(g, *law.keptStates(), withStrain ? movedStrain(g, deferred.u(), work) : nullptr);
        return law;
    } else {
        (void)g;
        (void)withStrain;
        (void)work;
        std::abort();
    }
}

VESK_BRICK_TEMPLATE
const DTensor2* VESK_BRICK::movedStrain(int g, const Real (&u)[NEN][3], PointWork* work) const {
    if constexpr (defersUpdate) {
        if (!elastic.states->strainMoved(g)) return nullptr;
        return &strainIncrement(g, u, work);
    } else {
        (void)g;
        (void)u;
        (void)work;
        return nullptr;
    }
}

VESK_BRICK_TEMPLATE
const typename VESK_BRICK::Precision::Strain& VESK_BRICK::strainIncrement(int g, const Real (&u)[NEN][3],
                                                                          PointWork* work) const {
    typename Precision::Strain& strain = threadScratch().strain;
    std::optional<PointWork> own;
    if (work == nullptr) work = &own.emplace(*this);
    Formulation::template Solid<NEN>::strain(derivatives(g, *work), u, strain, nodeCount());
    return strain;
}

VESK_BRICK_TEMPLATE
ElasticMaterialLT& VESK_BRICK::loadElasticPoint(int g, bool committedOnly, PointWork* work) const {
    if constexpr (defersUpdate) {
        ElasticMaterialLT& law = static_cast<ElasticMaterialLT&>(threadLaw());
        law.loadCommitted(&elastic.committed[kKept * g]);
        if (deferred.pending && !committedOnly) law.setTrialStrainIncr(strainIncrement(g, deferred.u(), work));
        return law;
    } else {
        (void)g;
        (void)committedOnly;
        (void)work;
        std::abort();
    }
}

VESK_BRICK_TEMPLATE
const typename VESK_BRICK::Material& VESK_BRICK::pointState(int g, bool committedOnly, PointWork* work) const {
    if constexpr (defersUpdate) {
        if (keepsLawStates()) return loadLawPoint(g, !committedOnly, work);
        if (keepsPointStates()) return loadElasticPoint(g, committedOnly, work);
    }
    (void)work;
    return *points[g].material;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::expandPointStates(const Real (&newer)[NEN][3], int newerUpTo) {
    if constexpr (defersUpdate) {
        if (!keepsPointStates()) return;
        PointWork work(*this);
        for (int g = 0; g < NGP; ++g) {
            std::unique_ptr<NDMaterialLT> copy(threadLaw().getCopy());
            if (keepsLawStates()) {
                // The point's whole state, its trial strain too.
                const Real(&u)[NEN][3] = g <= newerUpTo ? newer : deferred.u();
                elastic.states->load(g, *copy->keptStates(), movedStrain(g, u, &work));
            } else {
                // Each object takes the committed state; a pending update
                // stays pending and reaches the objects when their state is
                // next read.
                static_cast<ElasticMaterialLT&>(*copy).loadCommitted(&elastic.committed[kKept * g]);
            }
            points[g].material = std::move(copy);
        }
        elastic = KeptPoints{};
    }
}

VESK_BRICK_TEMPLATE
VESK_BRICK::SolidBrick() : RecordedElement(0, Traits::classTag) { initialise(); }

VESK_BRICK_TEMPLATE
void VESK_BRICK::initialise() {
    connectedExternalNodes = ID(NEN);
    setNumberOfBoundaryNodes(Face::nodes);
}

VESK_BRICK_TEMPLATE
VESK_BRICK::~SolidBrick() = default;

VESK_BRICK_TEMPLATE
void VESK_BRICK::takePresentNodes() {
    if constexpr (VariableNodes) {
        present.mask = 0;
        present.count = 0;
        for (int a = 0; a < NEN; ++a) {
            if (connectedExternalNodes(a) == 0) continue;
            present.mask |= std::uint32_t(1) << a;
            present.position[present.count++] = a;
        }
        const int n = present.count;
        present.externalNodes = ID(n);
        for (int j = 0; j < n; ++j) present.externalNodes(j) = connectedExternalNodes(present.position[j]);
        Q = Vector();
    }
}

VESK_BRICK_TEMPLATE
const ID& VESK_BRICK::getExternalNodes() {
    if constexpr (VariableNodes)
        return present.externalNodes;
    else
        return connectedExternalNodes;
}

VESK_BRICK_TEMPLATE
const double (&VESK_BRICK::shapeValues(int g) const)[VESK_BRICK::NEN] {
    if constexpr (VariableNodes)
        return points[g].shape.N;
    else
        return brick_detail::ShapeAtGaussPoints<Shape, Rule>::get().N[g];
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::positionValues(double r, double s, double t, double* N) const {
    if constexpr (VariableNodes)
        Shape::values(r, s, t, present.mask, N);
    else
        Shape::values(r, s, t, N);
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::positionDerivatives(double r, double s, double t, double (*dN)[3]) const {
    if constexpr (VariableNodes)
        Shape::derivatives(r, s, t, present.mask, dN);
    else
        Shape::derivatives(r, s, t, dN);
}

// ------------------------------------------------------------ nodes
VESK_BRICK_TEMPLATE
void VESK_BRICK::setDomain(Domain* domain) {
    if (domain == nullptr) {
        theNodes.fill(nullptr);
        attached = false;
        faultPoint = -1;
        return;
    }
    if (attachNodes(domain) == 0 && faultPoint >= 0) {
        const double detJ = jacobianDeterminant(faultPoint, PointWork(*this));
        std::cerr << statementType() << " element " << getTag() << ": "
                  << (detJ < 0.0 ? "Jacobian determinant not positive" : "singular Jacobian") << " at Gauss point # "
                  << faultPoint
                  << ": its nodes are out of order or it is flat or badly distorted; the element takes no part in "
                     "the analysis\n";
    }
    if constexpr (Formulation::has(BrickField::FluidDisplacement))
        if (!drainedSteps.placementSeen && attached && faultPoint < 0) keepWaterOfPlacement();
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::attachNodes(Domain* domain) {
    std::array<Node*, NEN> found{};
    const int n = nodeCount();
    // A coupled brick reads every DOF of its nodes as its own: their number
    // must be its own exactly.
    if (!findBrickNodes(
            *domain, n, [&](int a) { return connectedExternalNodes(positionOf(a)); }, NDF, Formulation::coupled,
            statementType().c_str(), getTag(), found.data())) {
        theNodes.fill(nullptr);
        attached = false;
        return -1;
    }
    theNodes = found;
    attached = true;
    DomainComponent::setDomain(domain);
    makePointGeometry();
    if constexpr (Precision::externalWork) {
        // The accelerations the first step's external work starts from.
        for (int a = 0; a < n && rho != 0.0; ++a) {
            const Vector& committed = theNodes[a]->getAccel();
            for (int k = 0; k < 3; ++k)
                stepMotion.accel_committed[a][k] =
                    static_cast<Real>(committed(Formulation::nodeDof(BrickField::Displacement, k)));
        }
    }
    // Matrices read from a restart record are formed from the records from
    // now on, with the same values.
    elastic_K.reset();
    if constexpr (!VariableNodes) M.reset();
    return 0;
}

VESK_BRICK_TEMPLATE
bool VESK_BRICK::gatherCoordinates(NodeCoords& X) const {
    if (!attached) return false;
    const int n = nodeCount();
    for (int a = 0; a < n; ++a) {
        const Vector& c = theNodes[a]->getCrds();
        for (int k = 0; k < 3; ++k) X[a][k] = c(k);
    }
    for (int a = n; a < NEN; ++a) X[a][0] = X[a][1] = X[a][2] = 0.0;
    return true;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::makePointGeometry() {
    faultPoint = -1;
    NodeCoords X;
    if (!gatherCoordinates(X)) return;
    for (int g = 0; g < NGP; ++g) {
        PointRecord& point = points[g];
        // Natural derivatives of the element's nodes, in the order of their
        // DOF blocks (zeros past the last node).
        const double(*dN)[3] = nullptr;
        double ownDN[NEN][3] = {};
        if constexpr (!VariableNodes) {
            dN = brick_detail::ShapeAtGaussPoints<Shape, Rule>::get().dN[g];
        } else {
            double N[NEN], byPosition[NEN][3];
            const double r = Rule::coordinate(g, 0), s = Rule::coordinate(g, 1), t = Rule::coordinate(g, 2);
            positionValues(r, s, t, N);
            positionDerivatives(r, s, t, byPosition);
            for (int j = 0; j < NEN; ++j) point.shape.N[j] = 0.0;
            for (int j = 0; j < nodeCount(); ++j) {
                point.shape.N[j] = N[positionOf(j)];
                for (int q = 0; q < 3; ++q) ownDN[j][q] = byPosition[positionOf(j)][q];
            }
            dN = ownDN;
        }
        double detJ = 0.0, Jinv[3][3];
        const bool sound = brick_detail::pointJacobian<NEN>(dN, X, detJ, Jinv);
        if (!sound && faultPoint < 0) faultPoint = g;
        if constexpr (VariableNodes) {
            point.geometry.detJ = detJ;
            Real(&dNdx)[NEN][3] = point.geometry.dNdx;
            if (!sound) {
                for (auto& row : dNdx)
                    for (Real& d : row) d = 0;
                continue;
            }
            brick_detail::globalDerivatives<NEN>(Jinv, dN, dNdx);
        }
    }
}

VESK_BRICK_TEMPLATE
bool VESK_BRICK::cornerJacobians(brick_detail::CornerJacobian (&corners)[8]) const {
    NodeCoords X;
    if (!gatherCoordinates(X)) return false;
    double byPosition[NEN][3] = {};
    for (int j = 0; j < nodeCount(); ++j)
        for (int k = 0; k < 3; ++k) byPosition[positionOf(j)][k] = X[j][k];
    brick_detail::cornerJacobians<Shape>(
        byPosition, [this](double r, double s, double t, double (*dN)[3]) { positionDerivatives(r, s, t, dN); },
        corners);
    return true;
}

VESK_BRICK_TEMPLATE
const typename VESK_BRICK::Real (&VESK_BRICK::derivatives(int g, PointWork& work) const)[VESK_BRICK::NEN][3] {
    if constexpr (VariableNodes) {
        work.detJ = points[g].geometry.detJ;
        return points[g].geometry.dNdx;
    } else {
        // As makePointGeometry finds it; a point that takes no part has zero
        // derivatives (no kernel reads them).
        const double(*dN)[3] = brick_detail::ShapeAtGaussPoints<Shape, Rule>::get().dN[g];
        double Jinv[3][3];
        if (!brick_detail::pointJacobian<NEN>(dN, work.nodes.get(), work.detJ, Jinv))
            for (auto& row : Jinv) row[0] = row[1] = row[2] = 0.0;
        brick_detail::globalDerivatives<NEN>(Jinv, dN, work.dNdx);
        return work.dNdx;
    }
}

VESK_BRICK_TEMPLATE
double VESK_BRICK::jacobianDeterminant(int g, const PointWork& work) const {
    if constexpr (VariableNodes) {
        (void)work;
        return points[g].geometry.detJ;
    } else {
        double J[3][3];
        brick_detail::jacobian<NEN>(brick_detail::ShapeAtGaussPoints<Shape, Rule>::get().dN[g], work.nodes.get(), J);
        return brick_detail::det3(J);
    }
}

VESK_BRICK_TEMPLATE
BrickPointGeometry<VESK_BRICK::NEN, typename VESK_BRICK::Real> VESK_BRICK::pointGeometry(int g,
                                                                                        PointWork& work) const {
    const Real(&dNdx)[NEN][3] = derivatives(g, work);
    return {dNdx, shapeValues(g), Rule::weight(g) * work.detJ, nodeCount()};
}

VESK_BRICK_TEMPLATE
bool VESK_BRICK::refused(const char* operation) const {
    if (!attached) {
        std::cerr << statementType() << " element " << getTag() << " (" << operation << "): the element has no nodes attached\n";
        return true;
    }
    if (faultPoint < 0) return false;
    std::cerr << statementType() << " element " << getTag() << " (" << operation << "): "
              << (jacobianDeterminant(faultPoint, PointWork(*this)) < 0.0 ? "Jacobian determinant not positive"
                                                                          : "singular Jacobian")
              << " at Gauss point # " << faultPoint << "\n";
    return true;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::localIndex(int nodeTag) const {
    // The node list is short: searched from its end, so that a tag given
    // twice keeps its last place.
    if constexpr (VariableNodes) {
        for (int j = present.count - 1; j >= 0; --j)
            if (present.externalNodes(j) == nodeTag) return j;
    } else {
        for (int a = NEN - 1; a >= 0; --a)
            if (connectedExternalNodes(a) == nodeTag) return a;
    }
    return -1;
}

// ------------------------------------------------------------ state
VESK_BRICK_TEMPLATE
int VESK_BRICK::update() {
    if (refused("update")) return -1;
    constexpr int ux = Formulation::nodeDof(BrickField::Displacement, 0);
    const int n = nodeCount();
    Real u[NEN][3] = {};
    for (int a = 0; a < n; ++a) {
        const Vector& d = theNodes[a]->getIncrDisp();
        for (int k = 0; k < 3; ++k) u[a][k] = static_cast<Real>(d(ux + k));
    }
    // The step so far, for its external work once it is committed.
    if constexpr (Precision::externalWork) std::copy(&u[0][0], &u[0][0] + 3 * NEN, &stepMotion.disp_incr[0][0]);
    // Work of the damping forces over the increment of the step so far; it
    // joins the running total when the step is committed.
    damping_energy_incr = 0.0;
    if constexpr (Traits::energyOutput) damping_energy_incr = stepDampingWork(u);
    if constexpr (defersUpdate) {
        // Kept states of a law that keeps them take the increment at once;
        // the increments stay kept for their trial strains.
        if (keepsLawStates()) {
            deferred.pending = false;
            const int result = integrate(u);
            deferred.keep(u);
            return result;
        }
        deferred.pending = keepsPointStates() || resistingForceIsStiffnessProduct();
        if (deferred.pending) {
            deferred.keep(u);
            return 0;
        }
    }
    return integrate(u);
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::integrate(const Real (&u)[NEN][3]) {
    const int n = nodeCount();
    typename Precision::Strain& trial_strain = threadScratch().strain;
    int result = 0;
    [[maybe_unused]] int refusing = 0;  // the points whose material refused the increment
    PointWork work(*this);
    for (int g = 0; g < NGP; ++g) {
        const Real(&dNdx)[NEN][3] = derivatives(g, work);
        Formulation::template Solid<NEN>::strain(dNdx, u, trial_strain, n);
        int failed = 0;
        // A material that refuses the increment names the element and point.
        const IntegrationPlaceScope place(getTag(), g);
        if constexpr (defersUpdate) {
            if (keepsLawStates()) {
                // The point's whole state: an increment it refuses may leave
                // the trial state of the update before.
                const DTensor2* before = nullptr;
                if (elastic.states->strainMoved(g)) {
                    Formulation::template Solid<NEN>::strain(dNdx, deferred.u(), threadScratch().strainBefore, n);
                    before = &threadScratch().strainBefore;
                }
                NDMaterialLT& law = threadLaw();
                elastic.states->load(g, *law.keptStates(), before);
                failed = law.setTrialStrainIncr(trial_strain);
                elastic.states->keepTrial(g, *law.keptStates());
                // The kept states hold one increment for every point: after
                // a refusal each point takes an object of its own, those
                // before g with this increment, g and those after it with
                // the increment of the update before (which a point not
                // reached keeps, as its own object would).
                if (failed != 0) expandPointStates(u, g - 1);
            } else {
                failed = points[g].material->setTrialStrainIncr(trial_strain);
            }
        } else {
            failed = points[g].material->setTrialStrainIncr(trial_strain);
        }
        if (failed == 0) continue;
        result = -1;
        ++refusing;
        if constexpr (Traits::updateFailure == UpdateFailureReport::WarningPerPoint) {
            continue;
        } else if constexpr (Traits::updateFailure == UpdateFailureReport::FirstPoint) {
            std::cerr << statementType() << " element " << getTag() << ": the update failed\n";
            break;
        } else {
            const Matrix& gaussPoints = getGaussCoordinates();
            std::cerr << statementType() << " element " << getTag() << ": the update failed at Gauss Point # " << g
                      << " located @ ( " << gaussPoints(g, 0) << "," << gaussPoints(g, 1) << "," << gaussPoints(g, 2)
                      << ")\n";
            if constexpr (Traits::updateFailure == UpdateFailureReport::PointAndLocation) break;
        }
    }
    // Every point was updated: one line for the element, with the count of
    // the points that refused (each material said why).
    if constexpr (Traits::updateFailure == UpdateFailureReport::WarningPerPoint)
        if (refusing > 0)
            std::cerr << "WARNING " << statementType() << " element " << getTag() << ": the update failed at "
                      << refusing << " of " << NGP << " Gauss points\n";
    return result;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::commitState() {
    settle();
    int result = Element::commitState();
    // The energy densities of the step, of points that keep no object.
    double stepEnergy[NGP][3] = {};
    if (keepsLawStates()) {
        if constexpr (defersUpdate) {
            result += changeLawPoints([&](NDMaterialLT& law, int g) {
                const int done = law.commitState();
                Precision::energyIncrements(law, hardening_Parameters, stepEnergy[g]);
                return done;
            });
        }
    } else if (keepsPointStates()) {
        if constexpr (defersUpdate) {
            result += changeElasticPoints(false, [&](ElasticMaterialLT& law, int g) {
                const int done = law.commitState();
                stepEnergy[g][0] = law.getEnergyDensity_SE_Incr();
                return done;
            });
            deferred.pending = false;
        }
    } else {
        for (PointRecord& point : points) result += point.material->commitState();
    }
    if constexpr (Traits::energyOutput) commitEnergies(keepsPointStates() ? stepEnergy : nullptr);
    if constexpr (Formulation::has(BrickField::FluidDisplacement))
        if (drainedStep()) keepDrainedWater();
    return result;
}

// The balance of the pressure rows of the equations of motion at the state
// the drained step commits (its trial values): the water the drained steps
// let out, which the fluid displacements, moving with the skeleton there,
// do not hold.
VESK_BRICK_TEMPLATE
void VESK_BRICK::keepDrainedWater() {
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
        Scratch& scratch = threadScratch();
        const Matrix* fluid = keptFluidStiffness(scratch.porous);
        if (fluid == nullptr) return;
        const Vector d = nodalValues(&Node::getTrialDisp, scratch.nodal);
        const int n = nodeCount(), ndof = numDof();
        if (drainedSteps.water.size() != n) drainedSteps.water = Vector(n);
        for (int a = 0; a < n; ++a) {
            const int row = dof(a, BrickField::PorePressure, 0);
            double water = 0.0;
            for (int c = 0; c < ndof; ++c) water += (*fluid)(row, c) * d(c);
            drainedSteps.water(a) = water;
        }
    }
}

// A brick added where its nodes have moved or hold pressures (a layer placed
// on a column after its gravity stage) counts its skeleton's strains from
// them, its steps' increments being its own: its water too, from the balance
// of its pressure rows in that state, so that it starts at rest there. On the
// model's untouched start the balance is none and nothing is kept.
VESK_BRICK_TEMPLATE
void VESK_BRICK::keepWaterOfPlacement() {
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
        drainedSteps.placementSeen = true;
        // The model's start (every node at rest, unloaded) gives none; the
        // brick's matrices are then left to its first step.
        bool moved = false;
        for (int a = 0; a < nodeCount() && !moved; ++a) {
            const Vector& d = theNodes[a]->getTrialDisp();
            for (int k = 0; k < d.size() && !moved; ++k) moved = d(k) != 0.0;
        }
        if (!moved) return;
        keepDrainedWater();
        bool none = true;
        for (int a = 0; a < drainedSteps.water.size(); ++a) none = none && drainedSteps.water(a) == 0.0;
        if (none) drainedSteps.water = Vector();
    }
}

// The work of the damping forces at the trial velocities over the
// displacement increments of the step so far: the Rayleigh damping of a
// displacement brick, the drag between the phases of a u-p-U brick (its
// damping matrix, whose rows of the pore pressure are zero). The damping
// matrix of a u-p brick holds the coupling of the pressure with the volume
// change, no dissipation, and its flow dissipates through its stiffness: its
// damping work is not known (NaN).
VESK_BRICK_TEMPLATE
double VESK_BRICK::stepDampingWork(const Real (&u)[NEN][3]) {
    const int n = nodeCount();
    double work = 0.0;
    if constexpr (!Formulation::coupled) {
        (void)u;
        (void)n;
        if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)
            work = Element::stepDampingWork();
    } else if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
        // The damping matrix as a run that damps formed it (a static run
        // forms none and does no damping work); forming it here would keep
        // it, and write it into restart records, where nothing needs it.
        const Matrix* drag = C.get();
        if (drag == nullptr) return 0.0;
        // On the mean of the step's committed and trial velocities, as the
        // Rayleigh damping's work (Element::stepDampingWork).
        for (int a = 0; a < n; ++a) {
            const Vector& du = theNodes[a]->getIncrDisp();
            for (int i = 0; i < NDF; ++i) {
                const int row = NDF * a + i;
                double force = 0.0;
                for (int b = 0; b < n; ++b) {
                    const Vector& v = theNodes[b]->getTrialVel();
                    const Vector& vc = theNodes[b]->getVel();
                    for (int j = 0; j < NDF; ++j) force += (*drag)(row, NDF * b + j) * 0.5 * (v(j) + vc(j));
                }
                work += du(i) * force;
            }
        }
    } else {
        (void)u;
        (void)n;
        work = std::numeric_limits<double>::quiet_NaN();
    }
    return work;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::kineticDensities(double (&kinetic)[NGP]) const {
    const int n = nodeCount();
    // The velocities of the solid and, where the formulation has one, of
    // the pore fluid.
    double v[NEN][3] = {}, vf[NEN][3] = {};
    if (rho != 0.0 && attached) {
        constexpr int ux = Formulation::nodeDof(BrickField::Displacement, 0);
        // A node without velocities (a static analysis) has zeros.
        for (int a = 0; a < n; ++a) {
            if (!theNodes[a]->hasVelocity()) continue;
            const Vector& vel = theNodes[a]->getTrialVel();
            for (int k = 0; k < 3; ++k) v[a][k] = vel(ux + k);
            if constexpr (Formulation::has(BrickField::FluidDisplacement))
                for (int k = 0; k < 3; ++k) vf[a][k] = vel(Formulation::nodeDof(BrickField::FluidDisplacement, k));
        }
    }
    for (int g = 0; g < NGP; ++g) {
        double vg[3] = {0.0, 0.0, 0.0}, vfg[3] = {0.0, 0.0, 0.0};
        const double(&N)[NEN] = shapeValues(g);
        for (int a = 0; a < n; ++a)
            for (int k = 0; k < 3; ++k) {
                vg[k] += N[a] * v[a][k];
                vfg[k] += N[a] * vf[a][k];
            }
        kinetic[g] = Formulation::kineticEnergyDensity(parameters, rho, vg, vfg);
    }
}

// The start of a run: each point's kinetic energy is that of the nodes'
// velocities, its increment none yet. A brick that holds no energies yet and
// starts at rest makes none: they read as zeros until its first commit makes
// them, so that a run's first factorisation does not stand beside them.
VESK_BRICK_TEMPLATE
void VESK_BRICK::energiesOfStart() {
    if constexpr (Traits::energyOutput) {
        double kinetic[NGP];
        kineticDensities(kinetic);
        if (!energies && std::all_of(std::begin(kinetic), std::end(kinetic), [](double k) { return k == 0.0; }))
            return;
        for (int g = 0; g < NGP; ++g) {
            energyOf(g).total[Kinetic] = kinetic[g];
            energyOf(g).increment[Kinetic] = 0.0f;
        }
    }
}

// Adds the energies of the step just committed to the running totals.
VESK_BRICK_TEMPLATE
void VESK_BRICK::commitEnergies(const double (*stepEnergy)[3]) {
    if (!has_hardening_parameters) has_hardening_parameters = Precision::hardening(pointState(0, true), hardening_Parameters);
    double kinetic[NGP];
    kineticDensities(kinetic);
    double stepDensity[EnergyKinds] = {};  // weighted sums of the point increments
    for (int g = 0; g < NGP; ++g) {
        PointRecord& point = points[g];
        PointEnergies& energy = energyOf(g);
        double increment[EnergyKinds];
        increment[Kinetic] = kinetic[g] - energy.total[Kinetic];
        energy.total[Kinetic] = kinetic[g];
        double material[3] = {0.0, 0.0, 0.0};
        if (stepEnergy)
            std::copy(stepEnergy[g], stepEnergy[g] + 3, material);
        else
            Precision::energyIncrements(*point.material, hardening_Parameters, material);
        increment[Strain] = material[0];
        increment[PlasticFree] = material[1];
        increment[PlasticDissipation] = material[2];
        for (int e = Strain; e < EnergyKinds; ++e) energy.total[e] += increment[e];
        const double w = Rule::weight(g);
        for (int e = 0; e < EnergyKinds; ++e) {
            stepDensity[e] += w * increment[e];
            energy.increment[e] = static_cast<float>(static_cast<double>(energy.increment[e]) + increment[e]);
        }
    }
    damping_energy_cumu += damping_energy_incr;
    damping_energy_since_output += damping_energy_incr;
    double externalWork = 0.0;
    if constexpr (Precision::externalWork) externalWork = commitExternalWork();

    if (attached) {
        if (!is_volume_computed) {
            ComputeVolume();
            is_volume_computed = true;
        }
        // The class's totals gather every brick's step; bricks commit on
        // several threads at once, so each sum is an atomic add.
        auto addToTotal = [](int k, double value) {
            std::atomic_ref<float>(Energy_Total_Output_Vector[static_cast<std::size_t>(k)])
                .fetch_add(float(value), std::memory_order_relaxed);
        };
        for (int k = 0; k < EnergyKinds; ++k) addToTotal(k, stepDensity[k] * 0.125 * volume);
        addToTotal(4, damping_energy_incr);
        addToTotal(5, externalWork);
    }
}

// The increments written count from this output on.
VESK_BRICK_TEMPLATE
void VESK_BRICK::energiesWritten() {
    if constexpr (Traits::energyOutput) {
        if (energies)
            for (int g = 0; g < NGP; ++g) std::fill(std::begin(energies[g].increment), std::end(energies[g].increment), 0.0f);
        damping_energy_since_output = 0.0;
        external_work_incr = 0.0;
    }
}

VESK_BRICK_TEMPLATE
double VESK_BRICK::commitExternalWork() {
    if constexpr (Precision::externalWork) {
        if (!attached || faultPoint >= 0) return 0.0;
        const int n = nodeCount();
        Real force[NDOF] = {};
        PointWork pointWork(*this);
        for (int g = 0; g < NGP; ++g) {
            const BrickPointGeometry<NEN, Real> p = pointGeometry(g, pointWork);
            Formulation::template Solid<NEN>::addInternalForce(p.dNdx, p.wdetJ,
                                                               Precision::averageStress(*points[g].material), force, n);
        }
        double work = 0.0;
        for (int a = 0; a < n; ++a)
            for (int k = 0; k < 3; ++k) work += double(stepMotion.disp_incr[a][k]) * force[dof(a, BrickField::Displacement, k)];
        if (rho != 0.0) {
            // du . M a, with the mean of the accelerations at the step's start
            // and end (the nodes are committed already).
            double mean[NEN][3];
            for (int a = 0; a < n; ++a) {
                const Vector& now = theNodes[a]->getAccel();
                for (int k = 0; k < 3; ++k) {
                    const double end = now(Formulation::nodeDof(BrickField::Displacement, k));
                    mean[a][k] = 0.5 * (stepMotion.accel_committed[a][k] + end);
                    stepMotion.accel_committed[a][k] = static_cast<Real>(end);
                }
            }
            ElementWork& elementWork = ElementWork::ofThisThread();
            const Matrix mass = scratchMass(scratchOf(elementWork), elementWork);
            for (int a = 0; a < n; ++a)
                for (int k = 0; k < 3; ++k) {
                    double inertia = 0.0;
                    for (int b = 0; b < n; ++b)
                        for (int c = 0; c < 3; ++c)
                            inertia += mass(dof(a, BrickField::Displacement, k), dof(b, BrickField::Displacement, c)) *
                                       mean[b][c];
                    work += stepMotion.disp_incr[a][k] * inertia;
                }
        }
        if (getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0 ||
            (rho != 0.0 && getDamping_a0() != 0.0)) {
            const Vector& damping = getRayleighDampingForces();
            for (int a = 0; a < n; ++a)
                for (int k = 0; k < 3; ++k)
                    work += stepMotion.disp_incr[a][k] * damping(dof(a, BrickField::Displacement, k));
        }
        external_work_incr += work;
        external_work_cumu += work;
        return work;
    }
    return 0.0;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::revertToLastCommit() {
    if constexpr (defersUpdate) deferred.pending = false;
    if (keepsLawStates())
        changeLawPoints([](NDMaterialLT& law, int) { return law.revertToLastCommit(); });
    else if (!keepsPointStates())
        for (PointRecord& point : points) point.material->revertToLastCommit();
    damping_energy_incr = 0.0;
    return Element::commitState();
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::revertToStart() {
    if constexpr (defersUpdate) deferred.pending = false;
    // Back at the start nothing has been stored, damped or put in: an
    // elastic load case starts its energies from 0, as a new model does.
    if constexpr (Traits::energyOutput)
        if (energies)
            for (int g = 0; g < NGP; ++g) energies[g] = PointEnergies{};
    damping_energy_incr = damping_energy_since_output = damping_energy_cumu = 0.0;
    external_work_incr = external_work_cumu = 0.0;
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) drainedSteps.water = Vector();
    int result = 0;
    if (keepsLawStates()) return changeLawPoints([](NDMaterialLT& law, int) { return law.revertToStart(); });
    if (keepsPointStates()) {
        if constexpr (defersUpdate)
            result = changeElasticPoints(true, [](ElasticMaterialLT& law, int) { return law.revertToStart(); });
        return result;
    }
    for (PointRecord& point : points) result += point.material->revertToStart();
    return result;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::zeroStrain() {
    // A pending update leaves trial stresses that the strains no longer give;
    // the kept states of a law hold no trial strain but the moved one.
    if constexpr (defersUpdate) {
        if (keepsLawStates() || (keepsPointStates() && deferred.pending)) expandPointStates();
    }
    settle();
    if constexpr (defersUpdate) {
        if (keepsPointStates()) {
            changeElasticPoints(true, [](ElasticMaterialLT& law, int) {
                law.zeroStrain();
                return 0;
            });
            return;
        }
    }
    for (PointRecord& point : points) point.material->zeroStrain();
}

// ------------------------------------------------------------ stiffness and forces
VESK_BRICK_TEMPLATE
int VESK_BRICK::formTangent(Matrix& K, ElementWork& work) {
    const int result = formOrdinaryTangent(K, work);
    if constexpr (Formulation::has(BrickField::FluidDisplacement))
        if (drainedStep()) toDrainedTangent(K, scratchOf(work));
    return result;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::formOrdinaryTangent(Matrix& K, ElementWork& work) {
    settle();
    // A stiffness read from a restart record serves until the brick is attached.
    if (getElasticMaterialStatus() == 1 && elastic_K) {
        K = *elastic_K;
        return 0;
    }
    formStiffness(K, scratchOf(work));
    if constexpr (requires { Traits::listsTangent; }) listTangent(K);
    // A linear elastic brick's stiffness is not stored: its materials' tangent
    // never changes, so forming it again gives the same matrix. A damped one
    // keeps it, since its damping forces ask for it at every update and
    // residual.
    if (getElasticMaterialStatus() == 0) setElasticMaterialStatus(1);
    if (getElasticMaterialStatus() == 1 && attached && damped()) elastic_K = std::make_unique<Matrix>(K);
    return 0;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::formStiffness(Matrix& K, Scratch& scratch, bool keep, bool initial) {
    const int ndof = numDof();
    K.Zero();
    if (Formulation::refused(parameters, Traits::name)) return;
    if (attached && !refused("getTangentStiff")) {
        // Column-major, ndof rows: the result itself in double arithmetic,
        // else the scratch's work array, copied into the result at the end
        // (mirrored on the way when only its upper triangle was formed).
        Real* k = nullptr;
        if constexpr (std::is_same_v<Real, double>) {
            k = K.getData();
        } else {
            std::fill(scratch.tangent.begin(), scratch.tangent.end(), Real(0));
            k = scratch.tangent.data();
        }
        bool upper = false;
        if constexpr (requires { Formulation::mirrorsSymmetricStiffness; }) {
            upper = !initial;
            for (int g = 0; g < NGP && upper; ++g) upper = Formulation::majorSymmetric(pointState(g, true));
        }
        if (initial) {
            PointWork work(*this);
            brick_detail::InitialTangentPoint<Material> point;
            for (int g = 0; g < NGP; ++g)
                Formulation::addStiffness(parameters, pointGeometry(g, work), point.of(pointState(g, true)), k);
            if constexpr (!std::is_same_v<Real, double>) std::copy(k, k + NDOF * NDOF, K.getData());
        } else if (upper) {
            PointWork work(*this);
            for (int g = 0; g < NGP; ++g)
                Formulation::addStiffnessUpper(parameters, pointGeometry(g, work), pointState(g, true), k);
            double* out = K.getData();
            for (int c = 0; c < ndof; ++c)
                for (int r = 0; r <= c; ++r)
                    out[static_cast<long>(r) * ndof + c] = out[static_cast<long>(c) * ndof + r] =
                        k[static_cast<long>(c) * ndof + r];
        } else {
            PointWork work(*this);
            for (int g = 0; g < NGP; ++g)
                Formulation::addStiffness(parameters, pointGeometry(g, work), pointState(g, true), k);
            if constexpr (!std::is_same_v<Real, double>) std::copy(k, k + NDOF * NDOF, K.getData());
        }
        if constexpr (Formulation::coupled) {
            // Attached with a sound geometry: the fluid stiffness is formed
            // (and kept, unless the caller only looks).
            Matrix placed;
            const Matrix* fluid = KFluid ? KFluid.get() : nullptr;
            if (fluid == nullptr && keep) {
                fluid = keptFluidStiffness(scratch.porous);
            } else if (fluid == nullptr) {
                placed = Matrix(ndof, ndof);
                Formulation::template placeFluidStiffness<NEN>(parameters, porousTensors(scratch.porous),
                                                               placed.getData(), nodeCount());
                fluid = &placed;
            }
            double* out = K.getData();
            const double* f = fluid->getData();
            for (long i = 0; i < static_cast<long>(ndof) * ndof; ++i) out[i] += f[i];
        }
    }
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::listTangent(const Matrix& K) const {
    // Blocks K(A, i, k, B) for every pair of local positions, three rows i of
    // the three k each; an absent position's blocks are zero.
    int row[NEN];
    std::fill(row, row + NEN, -1);
    for (int j = 0; j < nodeCount(); ++j) row[positionOf(j)] = NDF * j;
    std::ostream& out = std::cout;
    // A stream that takes no output (closed or failed) is not formatted for.
    if (!out.good()) return;
    for (int A = 0; A < NEN; ++A) {
        for (int B = 0; B < NEN; ++B) {
            for (int i = 0; i < 3; ++i) {
                for (int k = 0; k < 3; ++k)
                    out << (row[A] >= 0 && row[B] >= 0 ? K(row[A] + i, row[B] + k) : 0.0) << " ";
                out << "\n";
            }
            out << "\n";
        }
        out << "\n";
    }
    out << "********************************************* Tangent Stiffness *******************" << std::endl;
    out << K << std::endl;
}

VESK_BRICK_TEMPLATE
bool VESK_BRICK::damped() {
    return getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::formInitialTangent(Matrix& out, ElementWork& work) {
    // A linear elastic brick's initial stiffness is its stiffness.
    if (getElasticMaterialStatus() >= 0 && !Ki) return formTangent(out, work);
    if (!Ki) {
        // Of the materials' initial tangents: a brick read back from a
        // restart record at a yielded state takes the stiffness the run
        // began with, as the run that wrote the record did.
        Ki = std::make_unique<Matrix>(numDof(), numDof());
        settle();
        formStiffness(*Ki, scratchOf(work), true, true);
    }
    out = *Ki;
    if constexpr (Formulation::has(BrickField::FluidDisplacement))
        if (drainedStep()) toDrainedTangent(out, scratchOf(work));
    return 0;
}

// ------------------------------------------------------------ drained static step
VESK_BRICK_TEMPLATE
bool VESK_BRICK::drainedStep() {
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
        const Domain* domain = getDomain();
        return attached && faultPoint < 0 && domain != nullptr && domain->isStaticRunActive();
    } else {
        return false;
    }
}

VESK_BRICK_TEMPLATE
const Matrix* VESK_BRICK::keptDrainedStiffness(PorePressureTensors<NEN>& T) {
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
        return keptPorousMatrix(
            drainedSteps.K,
            [&](const PorePressureTensors<NEN>& formed, double* k, int nodes) {
                Formulation::template placeDrainedStiffness<NEN>(parameters, formed, k, nodes);
            },
            T);
    } else {
        (void)T;
        return nullptr;
    }
}

// The tangent of the equations of motion holds the skeleton's block and the
// fluid stiffness KFluid; the drained step's holds the skeleton's block, the
// drained blocks (-alpha Q, H) and the tie of each node's fluid increment to
// its skeleton's, c (dU - du) in the rows of U.
VESK_BRICK_TEMPLATE
void VESK_BRICK::toDrainedTangent(Matrix& K, Scratch& scratch) {
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
        const Matrix* fluid = keptFluidStiffness(scratch.porous);
        const Matrix* drained = keptDrainedStiffness(scratch.porous);
        if (fluid == nullptr || drained == nullptr) return;
        const int ndof = numDof();
        const long size = static_cast<long>(ndof) * ndof;
        double* k = K.getData();
        const double* f = fluid->getData();
        const double* d = drained->getData();
        for (long i = 0; i < size; ++i) k[i] += d[i] - f[i];
        const int n = nodeCount();
        if (!(drainedSteps.tieStiffness > 0.0)) {
            double sum = 0.0;
            for (int a = 0; a < n; ++a)
                for (int i = 0; i < 3; ++i) {
                    const int r = dof(a, BrickField::Displacement, i);
                    sum += std::fabs(K(r, r));
                }
            drainedSteps.tieStiffness = sum > 0.0 && std::isfinite(sum) ? sum / (3 * n) : 1.0;
        }
        for (int a = 0; a < n; ++a)
            for (int i = 0; i < 3; ++i) {
                const int U = dof(a, BrickField::FluidDisplacement, i), u = dof(a, BrickField::Displacement, i);
                if (keepsFluid(a, i)) {
                    // Its own rows: the skeleton's -(alpha - n) Q, the
                    // fluid's -n Q.
                    for (int c = 0; c < ndof; ++c) {
                        K(u, c) += (*fluid)(u, c) - (*drained)(u, c);
                        K(U, c) = (*fluid)(U, c);
                    }
                    continue;
                }
                K(U, U) = drainedSteps.tieStiffness;
                K(U, u) = -drainedSteps.tieStiffness;
            }
    } else {
        (void)K;
        (void)scratch;
    }
}

// The drained step's resisting force: the skeleton's stresses, -alpha Q p and
// H p on the trial values, less the loads, the fluid's (its body force) in
// the rows of the skeleton that carries them and the flow they drive in the
// rows of p; in the rows of U the tie c (dU - du) on the increments of the
// step.
VESK_BRICK_TEMPLATE
void VESK_BRICK::formDrainedForce(Vector& P, Scratch& scratch) {
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
        P.Zero();
        addInternalForces(P.getData());
        const Vector d = nodalValues(&Node::getTrialDisp, scratch.nodal);
        const Matrix* drained = keptDrainedStiffness(scratch.porous);
        const Matrix* fluid = keptFluidStiffness(scratch.porous);
        if (drained) P.addMatrixVector(1.0, *drained, d, 1.0);
        if (Q.size() > 0) P.addVector(1.0, Q, -1.0);
        if (drainedSteps.flow.size() > 0) P.addVector(1.0, drainedSteps.flow, -1.0);
        const int n = nodeCount();
        const int ndof = numDof();
        for (int a = 0; a < n; ++a) {
            const Vector& du = theNodes[a]->getIncrDisp();
            for (int i = 0; i < 3; ++i) {
                const int U = dof(a, BrickField::FluidDisplacement, i), u = dof(a, BrickField::Displacement, i);
                if (keepsFluid(a, i)) {
                    // Its own rows, as in the equations of motion.
                    if (drained && fluid)
                        for (int c = 0; c < ndof; ++c) {
                            P(u) += ((*fluid)(u, c) - (*drained)(u, c)) * d(c);
                            P(U) += (*fluid)(U, c) * d(c);
                        }
                    continue;
                }
                P(u) += P(U);
                P(U) = drainedSteps.tieStiffness * (du(Formulation::nodeDof(BrickField::FluidDisplacement, i)) -
                                       du(Formulation::nodeDof(BrickField::Displacement, i)));
            }
        }
    } else {
        (void)P;
        (void)scratch;
    }
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::addInternalForces(double* p) {
    if (!attached || refused("getResistingForce")) return;
    settle();
    // The forces read the trial stress alone: a law's kept state gives it
    // without its trial strain.
    const bool stressOnly = keepsLawStates();
    if constexpr (std::is_same_v<Real, double>) {
        PointWork work(*this);
        for (int g = 0; g < NGP; ++g)
            Formulation::addInternalForce(parameters, pointGeometry(g, work), pointState(g, stressOnly), p);
    } else {
        Real f[NDOF] = {};
        PointWork work(*this);
        for (int g = 0; g < NGP; ++g)
            Formulation::addInternalForce(parameters, pointGeometry(g, work), pointState(g, stressOnly), f);
        std::copy(f, f + numDof(), p);
    }
}

VESK_BRICK_TEMPLATE
const Vector& VESK_BRICK::nodal_forces() {
    Vector& forces = threadVector();
    forces.Zero();
    addInternalForces(forces.getData());
    return forces;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::formResistingForce(Vector& P, ElementWork& work) {
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
        if (drainedStep()) {
            formDrainedForce(P, scratchOf(work));
            return 0;
        }
    }
    P.Zero();
    addInternalForces(P.getData());
    if constexpr (Formulation::coupled) {
        // The coupled blocks act on the nodes' trial values: -alpha Q p on
        // the solid, H p on the fluid.
        if (attached && faultPoint < 0) {
            Scratch& scratch = scratchOf(work);
            P.addMatrixVector(1.0, *keptFluidStiffness(scratch.porous),
                              nodalValues(&Node::getTrialDisp, scratch.nodal), 1.0);
            // The water from the state the drained static steps left.
            if constexpr (Formulation::has(BrickField::FluidDisplacement))
                for (int a = 0; a < drainedSteps.water.size(); ++a)
                    P(dof(a, BrickField::PorePressure, 0)) -= drainedSteps.water(a);
        }
    }
    if (Q.size() > 0) P.addVector(1.0, Q, -1.0);
    return 0;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::addResistingForceToNodalReaction(int flag) {
    if constexpr (Formulation::coupled && !Formulation::has(BrickField::FluidDisplacement)) {
        if ((flag == 0 || flag == 3) && attached && faultPoint < 0) {
            ElementWork& work = ElementWork::ofThisThread();
            Scratch& scratch = scratchOf(work);
            Vector force(scratch.force, numDof());
            formResistingForce(force, work);
            // The damping matrix as a run that moves the brick formed it (a
            // static run forms none, its velocities being none; forming it
            // here would keep it, and write it into restart records).
            if (const Matrix* damping = C.get())
                force.addMatrixVector(1.0, *damping, nodalValues(&Node::getTrialVel, scratch.nodal), 1.0);
            return addForceToNodalReaction(force);
        }
    }
    return Element::addResistingForceToNodalReaction(flag);
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::zeroLoad() {
    Q.Zero();
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) drainedSteps.flow.Zero();
}

// ------------------------------------------------------------ mass and inertia
VESK_BRICK_TEMPLATE
int VESK_BRICK::formMass(Matrix& out, ElementWork&) {
    // A mass read from a restart record serves until the brick is attached; a
    // variable-node brick and a damped brick keep the mass they formed.
    if (is_mass_computed && M) {
        out = *M;
        return 0;
    }
    Matrix* mass = &out;
    if constexpr (VariableNodes) {
        if (!M) M = std::make_unique<Matrix>(numDof(), numDof());
        mass = M.get();
    }
    mass->Zero();
    if (rho != 0.0 && attached && faultPoint < 0) {
        double* m = mass->getData();
        PointWork work(*this);
        for (int g = 0; g < NGP; ++g) {
            const BrickPointGeometry<NEN, Real> p = pointGeometry(g, work);
            Formulation::addMass(parameters, p, rho * Rule::weight(g) * work.detJ, m);
        }
    }
    is_mass_computed = attached;
    if constexpr (VariableNodes) {
        out = *M;
    } else {
        // A damped brick keeps its mass for its damping forces.
        if (attached && damped()) M = std::make_unique<Matrix>(out);
    }
    return 0;
}

VESK_BRICK_TEMPLATE
Matrix VESK_BRICK::scratchMass(Scratch& scratch, ElementWork& work) {
    Matrix mass(scratch.mass, numDof(), numDof());
    formMass(mass, work);
    return mass;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::formDamping(Matrix& out, ElementWork& work) {
    if constexpr (!Formulation::coupled) {
        return formBaseDamping(out, work);
    } else {
        const Matrix* kept = keptDamping(scratchOf(work).porous);
        if (kept)
            out = *kept;
        else
            out.Zero();
        return 0;
    }
}

VESK_BRICK_TEMPLATE
const Matrix* VESK_BRICK::keptFluidStiffness(PorePressureTensors<NEN>& T) requires(Formulation::coupled) {
    return keptPorousMatrix(
        KFluid,
        [&](const PorePressureTensors<NEN>& formed, double* k, int nodes) {
            Formulation::template placeFluidStiffness<NEN>(parameters, formed, k, nodes);
        },
        T);
}

VESK_BRICK_TEMPLATE
const Matrix* VESK_BRICK::keptDamping(PorePressureTensors<NEN>& T) requires(Formulation::coupled) {
    return keptPorousMatrix(
        C,
        [&](const PorePressureTensors<NEN>& formed, double* c, int nodes) {
            Formulation::template placeDamping<NEN>(parameters, formed, c, nodes);
        },
        T);
}

VESK_BRICK_TEMPLATE
const Matrix& VESK_BRICK::getKFluid() requires(Formulation::coupled) {
    const Matrix* kept = keptFluidStiffness(threadScratch().porous);
    if (kept) return *kept;
    // Zeros of the brick's size until the brick can form it.
    Matrix& zero = ElementWork::ofThisThread().scratch<BrickMatrixAnswers>()(numDof()).matrix;
    zero.Zero();
    return zero;
}

// The matrix in slot, placed from the brick's pore-pressure integrals the
// first time they are known (the brick attached, its geometry sound) and kept
// from then on; null until then.
VESK_BRICK_TEMPLATE
template <class Place>
const Matrix* VESK_BRICK::keptPorousMatrix(std::unique_ptr<Matrix>& slot, Place place, PorePressureTensors<NEN>& T) {
    if (slot) return slot.get();
    if (!attached || faultPoint >= 0) return nullptr;
    slot = std::make_unique<Matrix>(numDof(), numDof());
    place(porousTensors(T), slot->getData(), nodeCount());
    return slot.get();
}

VESK_BRICK_TEMPLATE
const PorePressureTensors<VESK_BRICK::NEN>& VESK_BRICK::porousTensors(PorePressureTensors<NEN>& T) const {
    T = PorePressureTensors<NEN>{};
    if (!attached || faultPoint >= 0) return T;
    if constexpr (Formulation::coupled) {
        PointWork work(*this);
        for (int g = 0; g < NGP; ++g) {
            const BrickPointGeometry<NEN> p = pointGeometry(g, work);
            T.add(p.dNdx, p.N, p.wdetJ, parameters.k, p.nodes);
        }
    }
    return T;
}

// Copies a table of node pairs into a tensor.
VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::nodePairs(const double (&values)[NEN][NEN], DTensor2& tensor) {
    for (int a = 0; a < NEN; ++a)
        for (int b = 0; b < NEN; ++b) tensor(a, b) = values[a][b];
    return tensor;
}

VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::getMassTensorMs() requires(Formulation::coupled) {
    DTensor2& Ms = ElementWork::ofThisThread().scratch<brick_detail::PorousAnswers<NEN>>().Ms;
    return nodePairs(porousTensors(threadScratch().porous).Ms, Ms);
}

VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::getStiffnessTensorH() requires(Formulation::coupled) {
    DTensor2& H = ElementWork::ofThisThread().scratch<brick_detail::PorousAnswers<NEN>>().H;
    return nodePairs(porousTensors(threadScratch().porous).H, H);
}

VESK_BRICK_TEMPLATE
const DTensor3& VESK_BRICK::getStiffnessTensorQ() requires(Formulation::coupled) {
    DTensor3& Qt = ElementWork::ofThisThread().scratch<brick_detail::PorousAnswers<NEN>>().Q;
    const PorePressureTensors<NEN>& T = porousTensors(threadScratch().porous);
    for (int a = 0; a < NEN; ++a)
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < NEN; ++b) Qt(a, i, b) = T.Q[a][i][b];
    return Qt;
}

VESK_BRICK_TEMPLATE
const DTensor4& VESK_BRICK::getDampTensorC123() requires(fluidDisplacements) {
    DTensor4& C123 = ElementWork::ofThisThread().scratch<brick_detail::PorousAnswers<NEN>>().C123;
    const PorePressureTensors<NEN>& T = porousTensors(threadScratch().porous);
    for (int a = 0; a < NEN; ++a)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int b = 0; b < NEN; ++b) C123(a, i, j, b) = i == j ? T.Ms[a][b] / parameters.k[i] : 0.0;
    return C123;
}

VESK_BRICK_TEMPLATE
const DTensor4& VESK_BRICK::getStiffnessTensorKep() requires(Formulation::coupled) {
    DTensor4& Kep = ElementWork::ofThisThread().scratch<brick_detail::PorousAnswers<NEN>>().Kep;
    Matrix& solid = ElementWork::ofThisThread().scratch<BrickMatrixAnswers>()(numDof()).matrix;
    solid.Zero();
    Kep *= 0.0;
    if (attached && faultPoint < 0) {
        PointWork work(*this);
        for (int g = 0; g < NGP; ++g)
            Formulation::addStiffness(parameters, pointGeometry(g, work), pointState(g, true), solid.getData());
    }
    for (int a = 0; a < nodeCount(); ++a)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int b = 0; b < nodeCount(); ++b)
                    Kep(a, i, j, b) = solid(dof(a, BrickField::Displacement, i), dof(b, BrickField::Displacement, j));
    return Kep;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::addInertiaLoadToUnbalance(const Vector& accel) {
    if (rho == 0.0 || !attached) return 0;
    ElementWork& work = ElementWork::ofThisThread();
    Scratch& scratch = scratchOf(work);
    Vector ra(scratch.nodal, numDof());
    for (int a = 0; a < nodeCount(); ++a) {
        double r[NDF];
        if (!groundAccelerationAtNode(a, accel, NDF, r)) return -1;
        for (int k = 0; k < NDF; ++k) ra(NDF * a + k) = r[k];
    }
    loads().addMatrixVector(1.0, scratchMass(scratch, work), ra, -1.0);
    return 0;
}

// The nodes' values of every DOF (their trial displacements, velocities or
// accelerations) in element DOF order, in data.
VESK_BRICK_TEMPLATE
Vector VESK_BRICK::nodalValues(const Vector& (Node::*values)(), double* data) {
    Vector v(data, numDof());
    for (int a = 0; a < nodeCount(); ++a) {
        const Vector& d = (theNodes[a]->*values)();
        for (int k = 0; k < NDF; ++k) v(NDF * a + k) = d(k);
    }
    return v;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::addDampingIfAny(Vector& force, bool testA0) {
    if ((testA0 && getDamping_a0() != 0.0) || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 ||
        getDamping_a3() != 0.0)
        force.addVector(1.0, getRayleighDampingForces(), 1.0);
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::formResistingForceIncInertia(Vector& P, ElementWork& work) {
    formResistingForce(P, work);
    if (!attached) return 0;
    Scratch& scratch = scratchOf(work);
    if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
        // Each phase's inertia through its own mass.
        P.addMatrixVector(1.0, scratchMass(scratch, work), nodalValues(&Node::getTrialAccel, scratch.nodal), 1.0);
    } else if (rho != 0.0 && faultPoint < 0) {
        // M a point by point from the records, without forming M (for a
        // u-p brick the mixture's inertia on the solid DOFs).
        constexpr int ux = Formulation::nodeDof(BrickField::Displacement, 0);
        double acc[NEN][3] = {};
        for (int a = 0; a < nodeCount(); ++a) {
            const Vector& ta = theNodes[a]->getTrialAccel();
            for (int k = 0; k < 3; ++k) acc[a][k] = ta(ux + k);
        }
        double* p = P.getData();
        PointWork work(*this);
        for (int g = 0; g < NGP; ++g) {
            const BrickPointGeometry<NEN, Real> geometry = pointGeometry(g, work);
            Formulation::addInertia(parameters, geometry, rho * Rule::weight(g) * work.detJ, acc, p);
        }
    }
    if constexpr (Formulation::coupled) {
        // The pore fluid's own damping (zeros until the brick can form it);
        // the element's damping factors take no part.
        if (const Matrix* damping = keptDamping(scratch.porous))
            P.addMatrixVector(1.0, *damping, nodalValues(&Node::getTrialVel, scratch.nodal), 1.0);
    } else {
        addDampingIfAny(P, rho != 0.0);
    }
    return 0;
}

// ------------------------------------------------------------ loads
VESK_BRICK_TEMPLATE
int VESK_BRICK::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    const Vector& data = load->getData(type, loadFactor);
    if (type == ElementSelfWeight::classTag) {
        ElementWork& work = ElementWork::ofThisThread();
        Vector force(scratchOf(work).force, numDof());
        formBodyForce(loadFactor, data, force, work);
        loads().addVector(1.0, force, 1.0);
        if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
            // The flow the acceleration drives through the pore fluid where a
            // static step carries the load drained.
            if (attached && faultPoint < 0 && parameters.rho_f != 0.0) {
                if (drainedSteps.flow.size() != numDof()) drainedSteps.flow = Vector(numDof());
                const double b[3] = {loadFactor * data(0), loadFactor * data(1), loadFactor * data(2)};
                PointWork points(*this);
                for (int g = 0; g < NGP; ++g) {
                    const BrickPointGeometry<NEN, Real> p = pointGeometry(g, points);
                    Formulation::template addDrainedFlowLoad<NEN>(parameters, p.dNdx, p.wdetJ, b,
                                                                  drainedSteps.flow.getData(), nodeCount());
                }
            }
        }
        return 0;
    }
    if (type == BrickSurfaceLoad::classTag && Traits::surfaceLoads) {
        Domain* domain = getDomain();
        const bool factorOne =
            Traits::solidFluidSurfaceFactor && domain != nullptr && domain->hasSolidFluidInteraction();
        const double factor = factorOne ? 1.0 : loadFactor;
        Vector forces(threadScratch().force, numDof());
        if (surfaceForce(factor, data, forces) != 0) return -1;
        loads().addVector(1.0, forces, 1.0);
        return 0;
    }
    if (type >= 0) {
        std::cerr << statementType() << "::addLoad() - "
                  << (Traits::loadOwnerText ? Traits::loadOwnerText : Traits::name) << getTag()
                  << Traits::loadTypeText << type << "unknown\n";
        return -1;
    }
    return 0;
}

VESK_BRICK_TEMPLATE
const Vector& VESK_BRICK::getBodyForce(double loadFactor, const Vector& data) {
    Vector& force = threadVector();
    formBodyForce(loadFactor, data, force, ElementWork::ofThisThread());
    return force;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::formBodyForce(double loadFactor, const Vector& data, Vector& bforce, ElementWork& work) {
    bforce.Zero();
    if constexpr (Formulation::coupled) {
        // The flow that the acceleration drives through the pore fluid, where
        // the formulation has one.
        if (attached && faultPoint < 0 && parameters.rho_f != 0.0) {
            const double b[3] = {loadFactor * data(0), loadFactor * data(1), loadFactor * data(2)};
            PointWork work(*this);
            for (int g = 0; g < NGP; ++g) {
                const BrickPointGeometry<NEN, Real> p = pointGeometry(g, work);
                Formulation::template addFlowLoad<NEN>(parameters, p.dNdx, p.wdetJ, b, bforce.getData(), nodeCount());
            }
        }
    }
    if (rho == 0.0) return;
    Scratch& scratch = scratchOf(work);
    Vector ba(scratch.nodal, numDof());
    // Every phase that moves takes the acceleration through its mass.
    for (int a = 0; a < nodeCount(); ++a)
        for (int c = 0; c < 3; ++c) {
            ba(dof(a, BrickField::Displacement, c)) = loadFactor * data(c);
            if constexpr (Formulation::has(BrickField::FluidDisplacement))
                ba(dof(a, BrickField::FluidDisplacement, c)) = loadFactor * data(c);
        }
    bforce.addMatrixVector(1.0, scratchMass(scratch, work), ba, 1.0);
}

VESK_BRICK_TEMPLATE
const Vector& VESK_BRICK::getSurfaceForce(double loadFactor, const Vector& data) {
    Vector& forces = threadVector();
    surfaceForce(loadFactor, data, forces);
    return forces;
}

VESK_BRICK_TEMPLATE
bool VESK_BRICK::loadedFace(const Vector& data, LoadedFace& loaded) const {
    constexpr int FN = Face::nodes;
    std::fill(loaded.entryPosition, loaded.entryPosition + FN, -1);
    std::fill(loaded.positionEntry, loaded.positionEntry + FN, 0);
    std::fill(loaded.node, loaded.node + FN, -1);
    std::fill(loaded.pressure, loaded.pressure + FN, 0.0);
    const auto notOfElement = [&](double tag) {
        std::cerr << "\n" << statementType() << "::getSurfaceForce  Node " << tag
                  << " defined for the BrickSurfaceLoad does not belong to element \n";
        return false;
    };
    const auto noFace = [this] {
        std::cerr << "\n" << statementType()
                  << "::getSurfaceForce  Nodes  defined for the BrickSurfaceLoad does not belong to elements surface  \n";
        return false;
    };
    if constexpr (VariableNodes) {
        // Four, eight or nine entries (a face's corners, its mid-sides, its
        // centre), a tag of 0 for an entry that lists no node; the listed
        // nodes fill the first positions of one face, in any order.
        const int entries = data.size() / 2;
        if (data.size() % 2 != 0 || (entries != 4 && entries != 8 && entries != 9)) {
            std::cerr << "\n" << statementType() << "::getSurfaceForce  the BrickSurfaceLoad gives " << data.size()
                      << " values; a face of this element takes 8, 16 or 18 (4, 8 or 9 node tags and as many "
                         "pressures)\n";
            return false;
        }
        int entryAt[NEN];  // the entry listing each position, -1 for none
        std::fill(entryAt, entryAt + NEN, -1);
        int listed = 0, first = -1;
        for (int i = 0; i < entries; ++i) {
            if (data(i) == 0.0) continue;
            const int j = localIndex(static_cast<int>(data(i)));
            if (j < 0) return notOfElement(data(i));
            loaded.entryPosition[i] = positionOf(j);
            entryAt[positionOf(j)] = i;
            if (first < 0) first = positionOf(j);
            ++listed;
        }
        if (listed < 4) return noFace();
        loaded.face = brick_detail::faceOfLeadingPositions<Shape>(first, listed,
                                                                 [&](int position) { return entryAt[position] >= 0; });
        if (loaded.face < 0) return noFace();
        for (int k = 0; k < listed; ++k) {
            const int i = entryAt[Shape::faceNode[loaded.face][k]];
            loaded.positionEntry[k] = i;
            loaded.node[k] = localIndex(static_cast<int>(data(i)));
            loaded.pressure[k] = data(entries + i);
        }
    } else {
        // The face's nodes, each once, in any order.
        if (data.size() != 2 * FN) {
            std::cerr << "\n" << statementType() << "::getSurfaceForce  the BrickSurfaceLoad gives " << data.size()
                      << " values; a face of this element takes " << 2 * FN << " (" << FN << " node tags and " << FN
                      << " pressures)\n";
            return false;
        }
        int L[FN];
        int entryOf[NEN];
        for (int k = 0; k < FN; ++k) {
            L[k] = localIndex(static_cast<int>(data(k)));
            if (L[k] < 0) return notOfElement(data(k));
            entryOf[L[k]] = k;
            loaded.entryPosition[k] = L[k];
        }
        loaded.face = brick_detail::faceThrough<Shape>(L);
        if (loaded.face < 0) return noFace();
        for (int k = 0; k < FN; ++k) {
            const int n = Shape::faceNode[loaded.face][k];
            loaded.positionEntry[k] = entryOf[n];
            loaded.node[k] = n;
            loaded.pressure[k] = data(FN + entryOf[n]);
        }
    }
    return true;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::surfaceForce(double factor, const Vector& data, Vector& forces) {
    constexpr int FN = Face::nodes;
    forces.Zero();
    if constexpr (!Traits::computesSurfaceForce) {
        std::cerr << statementType() << " element " << getTag() << ": the element takes no surface loads\n";
        return -1;
    }
    LoadedFace loaded;
    if (!loadedFace(data, loaded)) return -1;
    if (!attached) return -1;
    double x[FN][3] = {}, F[FN][3];
    unsigned present = 0;
    for (int k = 0; k < FN; ++k) {
        if (loaded.node[k] < 0) continue;
        present |= 1u << k;
        const Vector& c = theNodes[loaded.node[k]]->getCrds();
        for (int q = 0; q < 3; ++q) x[k][q] = c(q);
    }
    // The face takes the element's own number of Gauss points per direction;
    // a variable-node brick's face only the positions its load lists.
    if constexpr (VariableNodes)
        brick_detail::facePressureForces<QuadFace4to9, Rule::order>(x, loaded.pressure, F, QuadFace4to9{present});
    else
        brick_detail::facePressureForces<Face, Rule::order>(x, loaded.pressure, F);
    // A face pressure is a total traction: the displacement rows take it
    // whole, on every formulation. On a u-p brick they balance the whole
    // saturated soil. On a u-p-U brick the fluid rows' own traction is the
    // pore pressure at the face times n, which a drained face (its fluid
    // displacement free, the water flowing out at p = 0) leaves at zero, so
    // the skeleton carries the load; a share on the fluid rows would push
    // the water into the soil through the face it drains by.
    for (int k = 0; k < FN; ++k) {
        const int n = loaded.node[k];
        if (n < 0) continue;
        for (int c = 0; c < 3; ++c) forces(dof(n, BrickField::Displacement, c)) += factor * F[k][c];
    }
    if constexpr (requires { Traits::listsSurfaceForce; }) listSurfaceForce(loaded, factor, F);
    return 0;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::listSurfaceForce(const LoadedFace& loaded, double factor, const double (*F)[3]) const {
    // The positions the load's entries name, the entry at each face position,
    // the positions those entries name and the face positions that hold a
    // node; then the forces by position, three a position.
    constexpr int FN = Face::nodes;
    std::ostream& out = std::cout;
    if (!out.good()) return;
    out << "\nlocal_nodes[i] ";
    for (int k = 0; k < FN; ++k) out << loaded.entryPosition[k] << " ";
    out << "\nsurface_nodes_order(i) ";
    for (int k = 0; k < FN; ++k) out << loaded.positionEntry[k] << " ";
    out << "\nlocal_nodes[surface_nodes_order[i]] ";
    for (int k = 0; k < FN; ++k) out << loaded.entryPosition[loaded.positionEntry[k]] << " ";
    out << "\nSurface_nodeExistence ";
    for (int k = 0; k < FN; ++k) out << (loaded.node[k] >= 0 ? 1 : 0) << " ";
    out << "\n";
    Vector byPosition(3 * NEN);
    for (int k = 0; k < FN; ++k)
        if (loaded.node[k] >= 0)
            for (int c = 0; c < 3; ++c) byPosition(3 * positionOf(loaded.node[k]) + c) = factor * F[k][c];
    out << byPosition << std::endl;
}

VESK_BRICK_TEMPLATE
double VESK_BRICK::SurfaceShapeFunctionValues(double xi, double eta, int k) {
    double N[Face::nodes];
    Face::values(xi, eta, N);
    return N[k];
}

VESK_BRICK_TEMPLATE
const Vector& VESK_BRICK::Direction_Weight(double xi, double eta, Vector x0, Vector x1, Vector x2, Vector x3)
    requires(Face::nodes == 4) {
    const Vector* corners[4] = {&x0, &x1, &x2, &x3};
    double x[4][3], n[3];
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 3; ++k) x[j][k] = (*corners[j])(k);
    brick_detail::faceAreaVector<Face>(xi, eta, x, n);
    Vector& area = brick_detail::geometryAnswers<NEN>().areaVector;
    for (int k = 0; k < 3; ++k) area(k) = n[k];
    return area;
}

VESK_BRICK_TEMPLATE
double VESK_BRICK::SurfaceShapeFunctionValues(double xi, double eta, int k, ID flags) requires(VariableNodes) {
    double N[QuadFace4to9::nodes];
    brick_detail::flaggedFace(flags).values(xi, eta, N);
    return N[k];
}

VESK_BRICK_TEMPLATE
double VESK_BRICK::SurfaceLoadValues(double xi, double eta, Vector p, ID flags) requires(VariableNodes) {
    double N[QuadFace4to9::nodes];
    brick_detail::flaggedFace(flags).values(xi, eta, N);
    double value = 0.0;
    for (int j = QuadFace4to9::nodes - 1; j >= 0; --j) value += N[j] * p(j);
    return value;
}

VESK_BRICK_TEMPLATE
const Vector& VESK_BRICK::Direction_Weight(double xi, double eta, Vector x0, Vector x1, Vector x2, Vector x3,
                                           Vector x4, Vector x5, Vector x6, Vector x7, Vector x8, ID flags)
    requires(VariableNodes) {
    const Vector* given[QuadFace4to9::nodes] = {&x0, &x1, &x2, &x3, &x4, &x5, &x6, &x7, &x8};
    double x[QuadFace4to9::nodes][3], n[3];
    for (int j = 0; j < QuadFace4to9::nodes; ++j)
        for (int k = 0; k < 3; ++k) x[j][k] = (*given[j])(k);
    brick_detail::faceAreaVector<QuadFace4to9>(xi, eta, x, n, brick_detail::flaggedFace(flags));
    Vector& area = brick_detail::geometryAnswers<NEN>().areaVector;
    for (int k = 0; k < 3; ++k) area(k) = n[k];
    return area;
}

VESK_BRICK_TEMPLATE
double VESK_BRICK::SurfaceLoadValues(double xi, double eta, Vector p) requires(Face::nodes == 4) {
    double N[4];
    Face::values(xi, eta, N);
    return N[0] * p(0) + N[1] * p(1) + N[2] * p(2) + N[3] * p(3);
}

// ------------------------------------------------------------ exposed faces
VESK_BRICK_TEMPLATE
std::vector<int> VESK_BRICK::instersection(std::vector<int>& a, std::vector<int>& b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<int> common;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
    return common;
}

VESK_BRICK_TEMPLATE
bool VESK_BRICK::faceIsExposed(int face, int nodes) {
    std::vector<int> common = theNodes[Shape::faceNode[face][0]]->getElementsShared();
    for (int j = 1; j < nodes; ++j) {
        std::vector<int> next = theNodes[Shape::faceNode[face][j]]->getElementsShared();
        common = instersection(next, common);
    }
    Domain* domain = getDomain();
    for (int tag : common) {
        if (tag <= 0 || tag == getTag() || domain == nullptr) continue;
        Element* other = domain->getElement(tag);
        // A four-node shell lying on the face does not cover it.
        if (other != nullptr && other->getElementName() != "FourNodeAndesShell") return false;
    }
    return true;
}

VESK_BRICK_TEMPLATE
bool VESK_BRICK::tributaryVector(int face, int n, double (&A)[3]) {
    constexpr int FN = Face::nodes;
    double values[2 * FN];
    Vector data(values, 2 * FN);
    Vector force(threadScratch().force, numDof());
    double sign = 1.0;
    for (int j = 0; j < FN; ++j) {
        data(j) = connectedExternalNodes(Shape::faceNode[face][j]);
        data(FN + j) = 1.0;
        if (Shape::faceNode[face][j] == n) sign = Face::areaSign(j);
    }
    if (surfaceForce(1.0, data, force) != 0) return false;
    for (int k = 0; k < 3; ++k) A[k] = sign * force(dof(n, BrickField::Displacement, k));
    return true;
}

VESK_BRICK_TEMPLATE
std::vector<double> VESK_BRICK::getExposedSurfaceNormalsAndArea(int nodeTag) {
    // The variable-node brick takes no surface loads and reports no faces.
    if constexpr (!Traits::surfaceLoads) return Element::getExposedSurfaceNormalsAndArea(nodeTag);
    std::vector<double> result;
    const int n = localIndex(nodeTag);
    if (n < 0 || !attached) {
        std::cerr << "\n" << statementType() << "::getSurafceArea  Node " << nodeTag
                  << " defined for the BrickSurfaceLoad does not belong to element \n";
        return result;
    }
    for (int q = 1; q <= Shape::nodeFaces[n][0]; ++q) {
        const int face = Shape::nodeFaces[n][q];
        double A[3];
        if (!faceIsExposed(face) || !tributaryVector(face, n, A)) continue;
        const double area = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2]);
        // A node whose share of the face is zero (a corner or mid-side of a
        // nine-node face integrated with one point) has no normal there.
        if (!(area > 0.0)) continue;
        for (int k = 0; k < 3; ++k) result.push_back(A[k] / area);
        result.push_back(area);
    }
    return result;
}

VESK_BRICK_TEMPLATE
std::vector<std::array<double, 3>> VESK_BRICK::boundaryFaceNormals(int nodeTag) {
    std::vector<std::array<double, 3>> normals;
    const int j = localIndex(nodeTag);
    if (j < 0 || !attached) return normals;
    // The corners are the first four entries of a face and the first eight
    // nodes of every node set (the variable-node brick requires them), so
    // theNodes holds them at their positions.
    const int n = positionOf(j);
    for (int q = 1; q <= Shape::nodeFaces[n][0]; ++q) {
        const int face = Shape::nodeFaces[n][q];
        if (!faceIsExposed(face, 4)) continue;
        const int* c = Shape::faceNode[face];
        // The cross product of the diagonals, normal to a plane face and the
        // mean normal of a warped one; outward where the corners run
        // counter-clockwise seen from outside.
        double d1[3], d2[3];
        for (int k = 0; k < 3; ++k) {
            d1[k] = theNodes[c[2]]->getCrds()(k) - theNodes[c[0]]->getCrds()(k);
            d2[k] = theNodes[c[3]]->getCrds()(k) - theNodes[c[1]]->getCrds()(k);
        }
        std::array<double, 3> m = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                                   d1[0] * d2[1] - d1[1] * d2[0]};
        const double length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        if (!(length > 0.0)) continue;
        for (double& v : m) v /= length;
        normals.push_back(m);
    }
    return normals;
}

VESK_BRICK_TEMPLATE
double VESK_BRICK::getSurafceArea(int nodeTag, const Vector& normal) {
    if constexpr (!Traits::surfaceLoads) return Element::getSurafceArea(nodeTag, normal);
    const int n = localIndex(nodeTag);
    if (n < 0 || !attached) {
        std::cerr << "\n" << statementType() << "::getSurafceArea  Node " << nodeTag
                  << " defined for the BrickSurfaceLoad does not belong to element \n";
        return 0.0;
    }
    const double length = normal.Norm();
    double result = 0.0;
    for (int q = 1; q <= Shape::nodeFaces[n][0]; ++q) {
        const int face = Shape::nodeFaces[n][q];
        double A[3];
        if (!faceIsExposed(face) || !tributaryVector(face, n, A)) continue;
        if (length == 0.0) {
            std::cerr << "BRICK_TYPE::getSurafceArea() contact normal vector is zero for the connected contact "
                         "element at node "
                      << nodeTag << "\n";
            return 0.0;
        }
        const double area = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2]);
        if (!(area > 0.0)) continue;
        const double d = (normal(0) * A[0] + normal(1) * A[1] + normal(2) * A[2]) / (length * area);
        if (d > 0.0) result += d * area;
    }
    return result;
}

// ------------------------------------------------------------ geometry queries
// These tables are indexed by node position (of the 27 for the variable-node
// brick, whose absent positions have zero rows).
VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::H_3D(double r, double s, double t) const {
    DTensor2& H = brick_detail::geometryAnswers<NEN>().H;
    double N[NEN];
    positionValues(r, s, t, N);
    for (int a = 0; a < NEN; ++a)
        for (int k = 0; k < 3; ++k) H(dof(a, BrickField::Displacement, k), k) = N[a];
    return H;
}

VESK_BRICK_TEMPLATE
const DTensor1& VESK_BRICK::interp_poli_at(double r, double s, double t) const {
    DTensor1& h = brick_detail::geometryAnswers<NEN>().h;
    // The variable-node brick gives the full Lagrange functions here, as if
    // every position held a node.
    if constexpr (VariableNodes)
        Shape::lagrangeValues(r, s, t, h.data());
    else
        Shape::values(r, s, t, h.data());
    return h;
}

VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::dh_drst_at(double r, double s, double t) const {
    DTensor2& dh = brick_detail::geometryAnswers<NEN>().dh;
    double dN[NEN][3];
    positionDerivatives(r, s, t, dN);
    for (int a = 0; a < NEN; ++a)
        for (int q = 0; q < 3; ++q) dh(a, q) = dN[a][q];
    return dh;
}

VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::Nodal_Coordinates() const {
    DTensor2& X = brick_detail::geometryAnswers<NEN>().X;
    NodeCoords c{};
    gatherCoordinates(c);
    X *= 0.0;
    for (int a = 0; a < nodeCount(); ++a)
        for (int k = 0; k < 3; ++k) X(positionOf(a), k) = c[a][k];
    return X;
}

VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::Jacobian_3D(const DTensor2& dh) const {
    DTensor2& J = brick_detail::geometryAnswers<NEN>().J;
    brick_detail::jacobianTensor(dh, Nodal_Coordinates(), NEN, J);
    return J;
}

VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::Jacobian_3Dinv(const DTensor2& dh) const {
    DTensor2& Jinv = brick_detail::geometryAnswers<NEN>().Jinv;
    if (!brick_detail::inverseTensor(Jacobian_3D(dh), Jinv))
        std::cerr << statementType() << " element " << getTag() << ": singular Jacobian\n";
    return Jinv;
}

VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::incr_disp() const {
    DTensor2& u = brick_detail::geometryAnswers<NEN>().incr;
    // Shared by the bricks of the thread: an absent position keeps no row of
    // another brick's.
    u *= 0.0;
    constexpr int ux = Formulation::nodeDof(BrickField::Displacement, 0);
    for (int a = 0; a < nodeCount() && attached; ++a) {
        const Vector& d = theNodes[a]->getIncrDisp();
        for (int k = 0; k < 3; ++k) u(positionOf(a), k) = d(ux + k);
    }
    return u;
}

VESK_BRICK_TEMPLATE
const DTensor2& VESK_BRICK::total_disp() const {
    DTensor2& u = brick_detail::geometryAnswers<NEN>().total;
    // Shared by the bricks of the thread: an absent position keeps no row of
    // another brick's.
    u *= 0.0;
    constexpr int ux = Formulation::nodeDof(BrickField::Displacement, 0);
    for (int a = 0; a < nodeCount() && attached; ++a) {
        const Vector& d = theNodes[a]->getTrialDisp();
        for (int k = 0; k < 3; ++k) u(positionOf(a), k) = d(ux + k);
    }
    return u;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::computeGaussPoint() {
    Matrix& gauss_points = ElementWork::ofThisThread().scratch<brick_detail::GaussCoordinates<NGP>>().x;
    gauss_points.Zero();
    NodeCoords X;
    if (!gatherCoordinates(X)) return;
    for (int g = 0; g < NGP; ++g) {
        const double(&N)[NEN] = shapeValues(g);
        for (int k = 0; k < 3; ++k) {
            double sum = 0.0;
            for (int a = 0; a < nodeCount(); ++a) sum += N[a] * X[a][k];
            gauss_points(g, k) = sum;
        }
    }
}

VESK_BRICK_TEMPLATE
const Matrix& VESK_BRICK::getGaussCoordinates() {
    computeGaussPoint();
    return ElementWork::ofThisThread().scratch<brick_detail::GaussCoordinates<NGP>>().x;
}

VESK_BRICK_TEMPLATE
const Matrix& VESK_BRICK::get_Gauss_p_c() const { return gaussLegendreAbscissae(); }

VESK_BRICK_TEMPLATE
const Matrix& VESK_BRICK::get_Gauss_p_w() const { return gaussLegendreWeights(); }

VESK_BRICK_TEMPLATE
Vector VESK_BRICK::interpolateVelocityGP(int gp) {
    Vector v(3);
    if (!attached) return v;
    const double(&N)[NEN] = shapeValues(gp);
    constexpr int ux = Formulation::nodeDof(BrickField::Displacement, 0);
    for (int a = 0; a < nodeCount(); ++a) {
        const Vector& vel = theNodes[a]->getTrialVel();
        for (int k = 0; k < 3; ++k) v(k) += N[a] * vel(ux + k);
    }
    return v;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::ComputeVolume() {
    volume = 0.0;
    if (!attached) return;
    const PointWork work(*this);
    for (int g = 0; g < NGP; ++g) volume += Rule::weight(g) * jacobianDeterminant(g, work);
    volume = std::fabs(volume);  // a left-handed numbering has the same volume
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::CheckMesh(std::ostream& checkFile) {
    if (!attached) return 0;
    const PointWork work(*this);
    for (int g = 0; g < NGP; ++g)
        if (jacobianDeterminant(g, work) <= 0.0)
            checkFile << "ERROR!!! Element number (" << getTag() << "): has negative Jacobian determinant!\n";
    return 0;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::checkShape(std::ostream& checkFile) {
    // A brick its Gauss points refuse is told of by CheckMesh.
    brick_detail::CornerJacobian corners[8];
    if (geometryFault() >= 0 || !cornerJacobians(corners)) return;
    int tags[8];
    for (int c = 0; c < 8; ++c) tags[c] = theNodes[c]->getTag();
    brick_detail::checkCorners(checkFile, getTag(), corners, tags);
}

// ------------------------------------------------------------ outputs
VESK_BRICK_TEMPLATE
Vector* VESK_BRICK::getStress() {
    settle();
    Vector* stress = new Vector(6 * NGP);
    PointWork work(*this);
    for (int g = 0; g < NGP; ++g) {
        const auto& s = pointState(g, false, &work).getStressTensor();
        for (int c = 0; c < 6; ++c) (*stress)(6 * g + c) = s(brick_detail::out_i[c], brick_detail::out_j[c]);
    }
    return stress;
}

VESK_BRICK_TEMPLATE
const std::vector<float>& VESK_BRICK::getGaussOutput() {
    settle();
    using brick_detail::out_i;
    using brick_detail::out_j;
    PointWork work(*this);
    for (int g = 0; g < NGP; ++g) {
        const Material& m = pointState(g, false, &work);
        const auto& strain = m.getStrainTensor();
        const auto& plastic = m.getPlasticStrainTensor();
        const auto& stress = m.getStressTensor();
        float* out = &Gauss_Output_Vector[gaussOutputsPerPoint * g];
        for (int c = 0; c < 6; ++c) {
            out[c] = static_cast<float>(strain(out_i[c], out_j[c]));
            out[6 + c] = static_cast<float>(plastic(out_i[c], out_j[c]));
            out[12 + c] = static_cast<float>(stress(out_i[c], out_j[c]));
        }
    }
    return Gauss_Output_Vector;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::fillEnergyDensityGP() {
    // Per point: the increment and the total of each energy density in turn,
    // then four zeros.
    for (int g = 0; g < NGP; ++g) {
        float* out = &Energy_Density_GP_Output_Vector[12 * g];
        for (int e = 0; e < EnergyKinds; ++e) {
            out[2 * e] = static_cast<float>(energyAt(g).increment[e]);
            out[2 * e + 1] = static_cast<float>(energyAt(g).total[e]);
        }
        for (int i = 2 * EnergyKinds; i < 12; ++i) out[i] = 0.0f;
    }
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::fillEnergyDensityElement() {
    // The weighted average of the points' values as the Gauss-point output
    // holds them (floats), read from the points themselves: an output step
    // asks for the three energy outputs in turn, and the points' list is then
    // filled once. The four last entries average zeros.
    float sum[2 * EnergyKinds] = {};
    for (int g = 0; g < NGP; ++g) {
        const double w = Rule::weight(g);
        for (int e = 0; e < EnergyKinds; ++e) {
            sum[2 * e] = static_cast<float>(static_cast<double>(sum[2 * e]) +
                                            w * static_cast<double>(static_cast<float>(energyAt(g).increment[e])));
            sum[2 * e + 1] = static_cast<float>(static_cast<double>(sum[2 * e + 1]) +
                                                w * static_cast<double>(static_cast<float>(energyAt(g).total[e])));
        }
    }
    for (int i = 0; i < 2 * EnergyKinds; ++i)
        Energy_Density_Element_Output_Vector[i] = sum[i] * 0.125f;  // the weights add up to 8
    for (int i = 2 * EnergyKinds; i < 12; ++i) Energy_Density_Element_Output_Vector[i] = 0.0f;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::fillEnergyElement() {
    fillEnergyDensityElement();
    if (!is_volume_computed) {
        ComputeVolume();
        is_volume_computed = attached;
    }
    for (int i = 0; i < 8; ++i)
        Energy_Element_Output_Vector[i] = static_cast<float>(Energy_Density_Element_Output_Vector[i] * volume);
    Energy_Element_Output_Vector[8] = static_cast<float>(damping_energy_since_output);
    Energy_Element_Output_Vector[9] = static_cast<float>(damping_energy_cumu);
    Energy_Element_Output_Vector[10] = static_cast<float>(external_work_incr);
    Energy_Element_Output_Vector[11] = static_cast<float>(external_work_cumu);
}

// A class without energy output returns its class-wide vectors as they were
// made, zeros of the sizes the result writer reads: 12 a Gauss point, 12, 12
// and 6.
VESK_BRICK_TEMPLATE
const std::vector<float>& VESK_BRICK::getEnergyDensityGPOutput() {
    if constexpr (Traits::energyOutput) fillEnergyDensityGP();
    return Energy_Density_GP_Output_Vector;
}

VESK_BRICK_TEMPLATE
const std::vector<float>& VESK_BRICK::getEnergyDensityElementOutput() {
    if constexpr (Traits::energyOutput) fillEnergyDensityElement();
    return Energy_Density_Element_Output_Vector;
}

VESK_BRICK_TEMPLATE
const std::vector<float>& VESK_BRICK::getEnergyElementOutput() {
    if constexpr (Traits::energyOutput) fillEnergyElement();
    return Energy_Element_Output_Vector;
}

VESK_BRICK_TEMPLATE
const std::vector<float>& VESK_BRICK::getEnergyTotalOutput() {
    return Energy_Total_Output_Vector;
}

VESK_BRICK_TEMPLATE
int VESK_BRICK::getObjectSize() {
    int size = Traits::objectSizeBase + 8 * NGP;
    if constexpr (VariableNodes) {
        // The element's own matrices and vectors, and its three node lists; a
        // coupled brick counts its mass, damping and fluid stiffness at its
        // size, and its permeabilities.
        const int kept = getElasticMaterialStatus() == 1 ? numDof() : 0, mass = is_mass_computed ? numDof() : 0;
        const int own = Formulation::coupled ? 3 * numDof() * numDof() : mass * mass;
        size += 8 * (kept * kept + own + numDof() + Formulation::objectSizeConstants) + 4 * (2 * NEN + nodeCount());
    } else {
        size += 8 * (Formulation::objectSizeMatrices * NDOF * NDOF + NDOF + Formulation::objectSizeConstants) +
                4 * NEN;
    }
    if (keepsPointStates()) {
        if constexpr (defersUpdate) size += NGP * elastic.law->law->getObjectSize();
    }
    for (const PointRecord& point : points) size += point.material ? point.material->getObjectSize() : 0;
    return size;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::Print(std::ostream&, int) {
    settle();
    std::ostream& s = std::cout;
    s << Traits::name << Traits::printHeader << "\n";
    if (Traits::blankLineAfterHeader) s << "\n";
    s << "Element tag: " << getTag() << "\n";
    s << "Connected Nodes: \n";
    for (int a = 0; a < NEN; ++a) s << "   #" << a + 1 << ": Domain node #" << connectedExternalNodes(a) << "\n";
    // The brick's present stiffness, formed for the printout only (nothing
    // is kept; an element that cannot form one shows zeros).
    const int ndof = numDof();
    Matrix K(ndof, ndof);
    if (attached && faultPoint < 0) formStiffness(K, threadScratch(), false);
    s << "K = \n";
    for (int r = 0; r < ndof; ++r) {
        for (int c = 0; c < ndof; ++c) s << (c ? ", " : "") << K(r, c);
        s << "\n";
    }
    s << "\ndiag(K) = \n";
    for (int r = 0; r < ndof; ++r) s << (r ? ", " : "") << K(r, r);
    s << "\n\nGauss point information:\n";
    for (int g = 0; g < NGP; ++g) {
        s << "   GP # " << g << ": (" << gp_coords(g, 0) << "," << gp_coords(g, 1) << "," << gp_coords(g, 2) << ")\n";
        s << "        State of stress ";
        if (points[g].material || keepsPointStates()) s << pointState(g).getStressTensor();
        s << "\n";
    }
}

// ------------------------------------------------------------ restart
// The record: an ID of the tag, the class tag of the materials, the elastic
// status and the flags of what follows, the items the flags announce, then
// the items always present. A class with energy output writes the long
// record (an ID of six, with the hardening parameters, the volume and the
// energies); the variable-node brick writes an ID of six whose last two
// entries are the row counts of its kept stiffness and its mass, which its
// node count sizes; the others write the short one (an ID of four). A
// coupled brick writes its own (recordPorous). A record is read into a state
// of its own, which the brick takes once the record was read whole.
VESK_BRICK_TEMPLATE
void VESK_BRICK::record(RecordIO& r) {
    RecordState state;
    if (r.sending()) {
        settle();
        state.tag = getTag();
        state.materialClass = points[0].material || keepsPointStates() ? pointState(0, true).getClassTag() : 0;
        state.status = getElasticMaterialStatus();
        state.mass = is_mass_computed;
        // The formed matrices as the getters answer them.
        if (state.status == 1) state.K = std::make_unique<Matrix>(getTangentStiff());
        if (state.mass) state.M = std::make_unique<Matrix>(getMass());
    }
    if constexpr (Formulation::coupled)
        recordPorous(r, state);
    else
        recordSolid(r, state);
    if (r.receiving() && r.ok()) takeRecord(r, state);
}

VESK_BRICK_TEMPLATE
std::string VESK_BRICK::recordFault(const RecordIO& r, const RecordState& state, const char* what) const {
    return std::string("WARNING ") + Traits::name + (r.sending() ? "::sendSelf() - " : "::receiveSelf() - ") +
           std::to_string(state.tag) + what;
}

VESK_BRICK_TEMPLATE
std::string VESK_BRICK::recordWarning(const char* what) {
    return std::string("WARNING ") + Traits::name + "::receiveSelf() - " + what;
}

// The ID every record begins with: the tag, the materials' class tag, the
// elastic status and whether the mass is formed, then the entries of the
// record's kind (idData is sized, and when sending filled, by the caller).
// False, the record refused, when the ID cannot be read or is not one of
// this class's.
VESK_BRICK_TEMPLATE
bool VESK_BRICK::recordHeader(RecordIO& r, RecordState& state, ID& idData) {
    const int size = idData.size();
    if (r.sending()) {
        idData(0) = state.tag;
        idData(1) = state.materialClass;
        idData(2) = state.status;
        idData(3) = state.mass ? 1 : 0;
    }
    r.failingWith(r.sending() ? recordFault(r, state, " failed to send ID idData\n") : recordWarning("failed to receive ID\n"));
    r.id(idData);
    if (!r.ok()) return false;
    if (r.sending()) return true;
    if (idData.size() != size) {
        r.refuse(recordWarning("the record does not begin with the ID of this class\n").c_str());
        return false;
    }
    state.tag = idData(0);
    state.materialClass = idData(1);
    state.status = idData(2);
    state.mass = idData(3) != 0;
    return true;
}

VESK_BRICK_TEMPLATE
void VESK_BRICK::recordSolid(RecordIO& r, RecordState& state) requires(!Formulation::coupled) {
    constexpr bool full = Traits::energyRecord;
    constexpr bool sized = Traits::matrixSizesInRecord;
    const bool sending = r.sending();
    // The messages of the short record spell "recieve".
    const std::string receive = full ? " failed to receive " : " failed to recieve ";
    auto says = [&](const char* send, const char* what) {
        return sending ? recordFault(r, state, send) : recordFault(r, state, (receive + what + "\n").c_str());
    };
    ID idData(full || sized ? 6 : 4);
    if (sending) {
        state.hardening = has_hardening_parameters;
        state.volumeKnown = is_volume_computed;
        if constexpr (full) {
            idData(4) = state.hardening ? 1 : 0;
            idData(5) = state.volumeKnown ? 1 : 0;
            for (int i = 0; i < 3; ++i) state.hardeningParameters[i] = hardening_Parameters[i];
            state.volume = volume;
            state.dampingEnergy = damping_energy_cumu;
            state.externalWork = external_work_cumu;
            for (int e = 0; e < EnergyKinds; ++e)
                for (int g = 0; g < NGP; ++g) state.totals[e][g] = energyAt(g).total[e];
        } else if constexpr (sized) {
            idData(4) = state.K ? state.K->rowCount() : 0;
            idData(5) = state.M ? state.M->rowCount() : 0;
        }
        state.rho = rho;
        state.damping = DampingRecord(*this);
    }
    if (!recordHeader(r, state, idData)) return;
    if (!sending) {
        // Row counts of the kept stiffness and the mass: NDOF, or as the
        // variable-node record says (checked against its nodes below).
        int keptRows = NDOF, massRows = NDOF;
        if constexpr (sized) {
            keptRows = idData(4);
            massRows = idData(5);
            if ((idData(2) == 1 && (keptRows < 1 || keptRows > NDOF || keptRows % NDF != 0)) ||
                (idData(3) != 0 && (massRows < 1 || massRows > NDOF || massRows % NDF != 0))) {
                r.refuse(recordWarning("the record gives matrix sizes that no brick of this class has\n").c_str());
                return;
            }
        }
        if constexpr (full) {
            state.hardening = idData(4) != 0;
            state.volumeKnown = idData(5) != 0;
        }
        if (state.status == 1) state.K = std::make_unique<Matrix>(keptRows, keptRows);
        if (state.mass) state.M = std::make_unique<Matrix>(massRows, massRows);
    }
    if constexpr (full) {
        if (state.hardening)
            r.failingWith(says(" failed to send Vector hardening_Parameters\n", "its hardening_Parameters"))
                .doubles(Wrap::no, state.hardeningParameters);
        if (state.volumeKnown)
            r.failingWith(says(" failed to send Vector volume_Vector\n", "its volume_Vector"))
                .doubles(Wrap::no, state.volume);
        r.failingWith(says(" failed to send Vector energy_double_data\n", "Vector energy_double_data"))
            .doubles(Wrap::no, state.dampingEnergy, state.externalWork);
    }
    if (state.status == 1) r.failingWith(says(" failed to send its K\n", "its K")).matrix(*state.K);
    if (state.mass) r.failingWith(says(" failed to send its M\n", "its M")).matrix(*state.M);
    r.failingWith(says(" failed to send Vector floatData\n", "Vector floatData"))
        .doubles(Wrap::no, state.rho, state.damping.a);
    r.failingWith(says(" failed to send String stiffness_type\n", "String stiffness_type"))
        .string(state.damping.stiffnessType);
    r.failingWith(says(" failed to send String damping_type\n", "String damping_type")).string(state.damping.dampingType);
    recordNodesMaterialsAndLoads(r, state, receive.c_str());
    if constexpr (full) {
        // The running totals of the energy densities, one vector of the points
        // per kind.
        const char* send[EnergyKinds] = {" failed to send its kinetic_energy_density_GP_cumu\n",
                                         " failed to send its strain_energy_density_GP_cumu\n",
                                         " failed to send its plastic_free_energy_density_GP_cumu\n",
                                         " failed to send its plastic_dissipation_density_GP_cumu\n"};
        const char* received[EnergyKinds] = {"failed to recv kinetic_energy_density_GP_cumu!\n",
                                             "failed to recv strain_energy_density_GP_cumu!\n",
                                             "failed to recv plastic_free_energy_density_GP_cumu!\n",
                                             "failed to recv plastic_dissipation_density_GP_cumu!\n"};
        for (int e = 0; e < EnergyKinds; ++e)
            r.failingWith(sending ? recordFault(r, state, send[e]) : recordWarning(received[e]))
                .doubles(Wrap::no, state.totals[e]);
    }
}

// The items every record ends with: the node tags, the records of the
// points' materials (each made by the broker from the class tag the record
// names) and the load vector (a record with energies carries more after
// them). receiveWord: the spelling of the record's node message.
VESK_BRICK_TEMPLATE
void VESK_BRICK::recordNodesMaterialsAndLoads(RecordIO& r, RecordState& state, const char* receiveWord) {
    const bool sending = r.sending();
    if (sending) {
        r.failingWith(recordFault(r, state, " failed to send ID connectedExternalNodes\n")).id(connectedExternalNodes);
    } else {
        r.failingWith(recordFault(r, state, (std::string(receiveWord) + "ID connectedExternalNodes\n").c_str()))
            .id(state.nodes);
        if (!r.ok()) return;
        if (state.nodes.size() != NEN) {
            r.refuse(recordWarning("the record names another number of nodes\n").c_str());
            return;
        }
        int present = NEN;
        if constexpr (VariableNodes) {
            std::array<int, NEN> tags;
            for (int a = 0; a < NEN; ++a) tags[a] = state.nodes(a);
            if (lacksCorner(tags)) {
                r.refuse(recordWarning("the record lacks a corner node\n").c_str());
                return;
            }
            present = 0;
            for (int a = 0; a < NEN; ++a) present += tags[a] != 0;
        }
        for (const Matrix* kept : {state.K.get(), state.M.get(), state.C.get(), state.KFluid.get()})
            if (kept != nullptr && kept->rowCount() != NDF * present) {
                r.refuse(recordWarning("the record's matrices do not fit its nodes\n").c_str());
                return;
            }
        state.Q = Vector(NDF * present);
    }
    for (int g = 0; g < NGP && r.ok(); ++g) {
        if (sending) {
            Material* material = points[g].material.get();
            if constexpr (defersUpdate) {
                // The record holds the committed state (a law that keeps its
                // states: the whole state, as its own object holds it).
                if (keepsLawStates())
                    material = &loadLawPoint(g, true);
                else if (keepsPointStates())
                    material = &loadElasticPoint(g, true);
            }
            r.failingWith(recordFault(r, state, " failed to send material models\n"));
            if (!material) r.refuse(recordFault(r, state, " failed to send material models\n").c_str());
            else r.object(*material);
        } else {
            const std::string notMade = recordWarning("Broker could not create ") + Precision::materialInterface +
                                        " of class type " + std::to_string(state.materialClass) + "\n";
            // The material's record says why it is refused; this line says
            // whose it is: the element and its Gauss point, and the
            // material's number where its record gave it.
            r.failingWith("");
            r.part(state.materials[g], state.materialClass, 0,
                   [](FEM_ObjectBroker& broker, int classTag) { return Precision::newMaterial(broker, classTag); },
                   notMade.c_str());
            if (!r.ok()) {
                std::cerr << statementType() << " element " << state.tag << ": the record of its material at Gauss "
                          << "point # " << g;
                if (state.materials[g] && state.materials[g]->getTag() != 0)
                    std::cerr << " (material " << state.materials[g]->getTag() << ")";
                std::cerr << " is refused." << std::endl;
            }
        }
    }
    if (sending) {
        Vector zeros;
        if (Q.size() == 0) zeros = Vector(numDof());
        r.failingWith(recordFault(r, state, " failed to send its Q\n")).vector(Q.size() > 0 ? Q : zeros);
    } else {
        r.failingWith(recordWarning("failed to recv Q!\n")).vector(state.Q);
    }
}

// The record of a coupled brick: an ID of six (the tag, the class tag of the
// materials, the elastic status and whether M, C and KFluid are formed), the
// stored stiffness when the status is 1, each formed matrix, the constants,
// the node tags, the materials' records and the load vector. The
// variable-node brick, whose node count sizes its matrices, adds to the ID a
// seventh entry: the row count of its matrices (four times its nodes), read
// before the matrices. Sizes are checked before anything is used, so a
// record of another class is refused with a message instead of being read
// out of step.
VESK_BRICK_TEMPLATE
void VESK_BRICK::recordPorous(RecordIO& r, RecordState& state) requires(Formulation::coupled) {
    constexpr bool sized = Traits::matrixSizesInRecord;
    const bool sending = r.sending();
    ID idData(sized ? 7 : 6);
    double values[Parameters::count];
    if (sending) {
        if (C) state.C = std::make_unique<Matrix>(*C);
        if (KFluid) state.KFluid = std::make_unique<Matrix>(*KFluid);
        idData(4) = state.C ? 1 : 0;
        // 2 added: the water the drained static steps let out follows the
        // load vector (a record written before it was kept has 0 or 1).
        bool water = false;
        if constexpr (Formulation::has(BrickField::FluidDisplacement)) water = drainedSteps.water.size() > 0;
        idData(5) = (state.KFluid ? 1 : 0) + (water ? 2 : 0);
        if constexpr (sized) idData(6) = numDof();
        parameters.write(values);
    }
    if (!recordHeader(r, state, idData)) return;
    if (!sending) {
        // Row count of the stored matrices: NDOF, or as the variable-node
        // record says (checked against its nodes once they are read).
        int rows = NDOF;
        if constexpr (sized) {
            rows = idData(6);
            if (rows < 8 * NDF || rows > NDOF || rows % NDF != 0) {
                r.refuse(recordWarning("the record gives matrix sizes that no brick of this class has\n").c_str());
                return;
            }
        }
        for (auto [slot, given] : {std::pair{&state.K, state.status == 1}, std::pair{&state.M, state.mass},
                                   std::pair{&state.C, idData(4) != 0}, std::pair{&state.KFluid, (idData(5) & 1) != 0}})
            if (given) *slot = std::make_unique<Matrix>(rows, rows);
    }
    const char* names[4] = {"K", "M", "C", "KFluid"};
    std::unique_ptr<Matrix>* slots[4] = {&state.K, &state.M, &state.C, &state.KFluid};
    for (int k = 0; k < 4; ++k) {
        if (!*slots[k]) continue;
        const std::string fault =
            recordFault(r, state, (std::string(sending ? " failed to send its " : " failed to receive its ") + names[k] + "\n").c_str());
        Matrix& m = **slots[k];
        r.failingWith(fault).matrix(m);
        if (!sending && r.ok() && m.rowCount() != m.columnCount()) r.refuse(fault.c_str());
    }
    r.failingWith(recordFault(r, state, sending ? " failed to send Vector floatData\n" : " failed to recieve Vector floatData\n"))
        .doubles(Wrap::no, values);
    if (!sending) state.parameters.read(values);
    recordNodesMaterialsAndLoads(r, state, " failed to recieve ");
    if ((idData(5) & 2) == 0 || !r.ok()) return;
    if constexpr (!Formulation::has(BrickField::FluidDisplacement)) {
        r.refuse(recordWarning("the record holds drained water, which no brick of this class keeps\n").c_str());
    } else if (sending) {
        r.failingWith(recordFault(r, state, " failed to send its drained water\n")).vector(drainedSteps.water);
    } else {
        state.drainedWater = Vector(state.Q.size() / NDF);
        r.failingWith(recordWarning("failed to receive its drained water\n")).vector(state.drainedWater);
    }
}

// The brick takes a state read whole.
VESK_BRICK_TEMPLATE
void VESK_BRICK::takeRecord(RecordIO& r, RecordState& state) {
    if constexpr (defersUpdate) deferred.pending = false;  // the record holds the whole state
    setTag(state.tag);
    setElasticMaterialStatus(state.status);
    is_mass_computed = state.mass;
    elastic_K = std::move(state.K);
    M = std::move(state.M);
    if constexpr (Traits::energyRecord) {
        has_hardening_parameters = state.hardening;
        is_volume_computed = state.volumeKnown;
        if (state.hardening)
            for (int i = 0; i < 3; ++i) hardening_Parameters[i] = state.hardeningParameters[i];
        if (state.volumeKnown) volume = state.volume;
        damping_energy_cumu = state.dampingEnergy;
        external_work_cumu = state.externalWork;
    } else if constexpr (Traits::energyOutput) {
        // The short record holds no energies: the running totals of the
        // brick read back are not known (NaN); the kinetic energy is the
        // state's own and comes back at the next commit.
        constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
        damping_energy_cumu = unknown;
        for (int g = 0; g < NGP; ++g)
            for (int e = Strain; e < EnergyKinds; ++e) energyOf(g).total[e] = unknown;
    }
    connectedExternalNodes = state.nodes;
    takePresentNodes();
    // The points read back hold objects of their own.
    if constexpr (defersUpdate) elastic = KeptPoints{};
    for (int g = 0; g < NGP; ++g) points[g].material = std::move(state.materials[g]);
    setMaterialTag(points[0].material->getTag());
    Q = state.Q;
    if constexpr (Formulation::coupled) {
        C = std::move(state.C);
        KFluid = std::move(state.KFluid);
        if constexpr (Formulation::has(BrickField::FluidDisplacement)) {
            drainedSteps.water = state.drainedWater;
            drainedSteps.placementSeen = true;
        }
        parameters = state.parameters;
        rho = Formulation::density(parameters, *points[0].material);
    } else {
        rho = state.rho;
        if constexpr (Traits::energyRecord)
            for (int e = 0; e < EnergyKinds; ++e)
                for (int g = 0; g < NGP; ++g) energyOf(g).total[e] = state.totals[e][g];
        if (!state.damping.dampingType.empty() && state.damping.give(*this) != 0)
            r.refuse(recordWarning("failed to restore its damping\n").c_str());
    }
    // The increments of the steps before the record are not kept.
    energiesWritten();
}

#undef VESK_BRICK
#undef VESK_BRICK_TEMPLATE

#endif
