/*
 * Integrates the stress of a material put together from an elastic state, a yield function, a
 * plastic flow and evolution laws. A strain call becomes an increment from the committed strain;
 * integrate picks an engine size from the number of internal values, and StoreModel lets the
 * return-mapping engine reach the components and the store through one flat vector. Trial values
 * become the committed ones only in commitState, which has to move stress, strains, tangent, store
 * and law states together, because the next increment starts from them. The restart reader builds
 * new objects aside and swaps them in at the end.
 */
#include "materials/new_template/NewTemplate3Dep.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "materials/new_template/ComponentFactory.h"
#include "materials/nd/IntegrationPlace.h"
#include "materials/nd/MaterialStatementTypes.h"
#include "numerics/ID.h"

using new_template::Component;
using new_template::ComponentIndices;
using elastoplastic::Mat;
using elastoplastic::Vec;

namespace new_template {
namespace {

// Voigt positions 11, 22, 33, 12, 13, 23.
constexpr int va[6] = {0, 1, 2, 0, 0, 1};
constexpr int vb[6] = {0, 1, 2, 1, 2, 2};
// These limits leave 0, 1, 9, 10, 18 or 19 internal values, the cases integrate switches on.
// StoreModel also relies on the single scalar by putting its derivatives in column 0, so raising a
// limit means changing both places.
constexpr int maxScalars = 1, maxTensors = 2;

// The store and the components as the engine's model: the internal values
// are the store's scalars, then nine values per tensor, padded with zeros
// to the instantiation's size NQ (padding has no rate and no coupling, so
// its Newton rows stay the identity).
template <int NQ_>
class StoreModel {
public:
    // NQ may exceed the number of values in use: a material without internal variables runs with
    // NQ = 1. The methods below therefore clear their vectors and matrices before they fill the
    // used part.
    static constexpr int NQ = NQ_;
    static constexpr bool implicitCapable = true;
    using Q = Vec<NQ>;

    // The model keeps references only, so the store, the components and the law lists must outlive
    // it. The variable counts come from the law lists, which makes one law per internal variable,
    // in the store's order, a precondition.
    StoreModel(MaterialParameter& store, const ElasticState& el, const YieldFunction& yf, const PlasticFlow& pf,
               const std::vector<std::unique_ptr<ScalarEvolution>>& sl,
               const std::vector<std::unique_ptr<TensorEvolution>>& tl, const Tensor2& strain)
        : s(store), el(el), yf(yf), pf(pf), sl(sl), tl(tl), nS(static_cast<int>(sl.size())),
          nT(static_cast<int>(tl.size())), eps(strain) {}

    // Components that take a strain get eps, the strain at the end of the whole increment, even
    // while the engine works through sub-increments; only the stress changes from call to call.
    void elasticStiffness(const Tensor2& sigma, Tensor4& E) const { el.getElasticStiffness(sigma, eps, s, E); }
    bool admissible(const Tensor2& sigma, std::ostream* why) const { return el.admissible(sigma, s, why); }
    void elasticStiffnessDerivative(const Tensor2& sigma, const Tensor2& m, Tensor4& D) const {
        el.stiffnessDerivative(sigma, eps, m, s, D);
    }
    double yieldValue(const Tensor2& sigma) const { return yf.YieldFunctionValue(sigma, s); }
    // This layout holds for all the flat vectors here: with one scalar and two tensors the scalar
    // sits at 0, the first tensor at 1 to 9 and the second at 10 to 18. Components count their
    // variables from 1, hence a + 1 and t + 1.
    void yieldGradient(const Tensor2& sigma, Tensor2& n, Q& dq) const {
        yf.StressDerivative(sigma, s, n);
        dq = Q{};
        for (int a = 0; a < nS; ++a) dq[a] = yf.InScalarDerivative(sigma, s, a + 1);
        Tensor2 d;
        for (int t = 0; t < tensors(); ++t) {
            yf.InTensorDerivative(sigma, s, t + 1, d);
            for (int j = 0; j < 9; ++j) dq[nS + 9 * t + j] = d[j];
        }
    }
    void flowDirection(const Tensor2& sigma, Tensor2& m) const { pf.PlasticFlowTensor(sigma, eps, s, m); }
    // Rows are the nine entries of m and columns the internal values in the flat layout. A
    // tensor's 9 x 9 block starts at column nS + 9 * t, so without a scalar the first block starts
    // at column 0.
    void flowDerivatives(const Tensor2& sigma, Tensor4& dm_ds, Mat<9, NQ>& dm_dq) const {
        pf.Dm_Ds(sigma, eps, s, dm_ds);
        dm_dq = Mat<9, NQ>{};
        if (nS > 0) {
            Tensor2 d;
            pf.Dm_Diso(sigma, eps, s, d);
            for (int i = 0; i < 9; ++i) dm_dq(i, 0) = d[i];
        }
        Tensor4 D;
        for (int t = 0; t < tensors(); ++t) {
            pf.Dm_Dkin(sigma, eps, s, t + 1, D);
            for (int i = 0; i < 9; ++i)
                for (int j = 0; j < 9; ++j) dm_dq(i, nS + 9 * t + j) = D(i, j);
        }
    }
    // The flow direction handed in is not used; a law gets pf instead and can evaluate the flow at
    // sigma itself.
    void hardeningRates(const Tensor2&, const Tensor2& sigma, Q& h) const {
        h = Q{};
        for (int a = 0; a < nS; ++a) h[a] = sl[a]->H(pf, sigma, eps, s);
        Tensor2 hij;
        for (int t = 0; t < tensors(); ++t) {
            tl[t]->Hij(pf, sigma, eps, s, hij);
            for (int j = 0; j < 9; ++j) h[nS + 9 * t + j] = hij[j];
        }
    }
    // Rows are rates and columns are stress entries or internal values. No chain-rule term through
    // the flow direction is added here, although its derivatives are handed in: the laws' own
    // derivatives go in as they are, so a law whose rate depends on m has to include that part.
    void hardeningJacobian(const Tensor2&, const Tensor4&, const Mat<9, NQ>&, const Tensor2& sigma,
                           Mat<NQ, 9>& dh_ds, Mat<NQ, NQ>& dh_dq) const {
        dh_ds = Mat<NQ, 9>{};
        dh_dq = Mat<NQ, NQ>{};
        Tensor2 d2;
        Tensor4 d4;
        for (int a = 0; a < nS; ++a) {
            sl[a]->DH_Ds(pf, sigma, eps, s, d2);
            for (int j = 0; j < 9; ++j) dh_ds(a, j) = d2[j];
            dh_dq(a, 0) = sl[a]->DH_Diso(pf, sigma, eps, s);
            for (int u = 0; u < tensors(); ++u) {
                sl[a]->DH_Dkin(pf, sigma, eps, s, u + 1, d2);
                for (int j = 0; j < 9; ++j) dh_dq(a, nS + 9 * u + j) = d2[j];
            }
        }
        for (int t = 0; t < tensors(); ++t) {
            // The first row of tensor t: with one scalar, t = 1 fills rows 10 to 18, and its
            // coupling to tensor u fills the columns from 1 + 9 * u.
            const int r = nS + 9 * t;
            tl[t]->DHij_Ds(pf, sigma, eps, s, d4);
            for (int i = 0; i < 9; ++i)
                for (int j = 0; j < 9; ++j) dh_ds(r + i, j) = d4(i, j);
            if (nS > 0) {
                tl[t]->DHij_Diso(pf, sigma, eps, s, d2);
                for (int i = 0; i < 9; ++i) dh_dq(r + i, 0) = d2[i];
            }
            for (int u = 0; u < tensors(); ++u) {
                tl[t]->DHij_Dkin(pf, sigma, eps, s, u + 1, d4);
                for (int i = 0; i < 9; ++i)
                    for (int j = 0; j < 9; ++j) dh_dq(r + i, nS + 9 * u + j) = d4(i, j);
            }
        }
    }
    // An explicit update, q + dLambda * h. All rates are taken from the store before anything is
    // written back, so laws that depend on each other's variables see the same old values; writing
    // one variable at a time would make the result depend on their order.
    void evolve(double dLambda, const Tensor2&, const Tensor2& m, const Tensor2& sigma) {
        Q h, q;
        hardeningRates(m, sigma, h);
        internalValues(q);
        axpy(q, dLambda, h);
        setInternalValues(q);
    }
    void internalValues(Q& q) const {
        q = Q{};
        for (int a = 0; a < nS; ++a) q[a] = s.getInternal_Scalar(a);
        for (int t = 0; t < tensors(); ++t) {
            const Tensor2& x = s.getInternal_Tensor(t);
            for (int j = 0; j < 9; ++j) q[nS + 9 * t + j] = x[j];
        }
    }
    void setInternalValues(const Q& q) {
        for (int a = 0; a < nS; ++a) s.setInternal_Scalar(a, q[a]);
        Tensor2 x;
        for (int t = 0; t < tensors(); ++t) {
            for (int j = 0; j < 9; ++j) x[j] = q[nS + 9 * t + j];
            s.setInternal_Tensor(t, x);
        }
    }
    // Entries (a, b) and (b, a) both become their mean, so 0.2 and 0.4 turn into 0.3 twice. The
    // diagonal and the scalar stay as they are.
    void symmetrise(Q& q) const {
        for (int t = 0; t < tensors(); ++t) {
            const int o = nS + 9 * t;
            for (int a = 0; a < 3; ++a)
                for (int b = a + 1; b < 3; ++b) {
                    const double v = 0.5 * (q[o + 3 * a + b] + q[o + 3 * b + a]);
                    q[o + 3 * a + b] = q[o + 3 * b + a] = v;
                }
        }
    }
    void resetInternalToCommitted() { s.revert(); }
    // The apex of a cone; its rates are the flow's at a stress, which has
    // none at the apex, so a step that ends there keeps the internal values.
    bool apex(Tensor2& sigma) const { return yf.apex(s, sigma); }
    static constexpr bool apexHardens = false;

private:
    // The number of internal tensors, known to be 0 where NQ holds none.
    int tensors() const {
        // A tensor needs nine places, so with NQ < 9 the loops over tensors get a constant bound
        // of 0 and their indices, up to nS + 9 * t + 8, cannot run past the small arrays.
        if constexpr (NQ < 9)
            return 0;
        else
            return nT;
    }

    MaterialParameter& s;
    const ElasticState& el;
    const YieldFunction& yf;
    const PlasticFlow& pf;
    const std::vector<std::unique_ptr<ScalarEvolution>>& sl;
    const std::vector<std::unique_ptr<TensorEvolution>>& tl;
    int nS, nT;
    Tensor2 eps;  // the strain at the end of the increment
};

// Takes engineering shear strains, twice the tensor entries: v(3) = 0.002 becomes 0.001 at both
// (0, 1) and (1, 0). getStrain doubles them again on the way out.
Tensor2 voigtStrain(const Vector& v) {
    Tensor2 e;
    for (int I = 0; I < 6; ++I) {
        const double x = I < 3 ? v(I) : 0.5 * v(I);
        e[3 * va[I] + vb[I]] = x;
        e[3 * vb[I] + va[I]] = x;
    }
    return e;
}

// The tensor class counts its indices from 1 and the nine values count from 0, hence the + 1 here
// and in toTensor.
Tensor2 fromTensor(const ZQtensor& t) {
    Tensor2 e;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) e[3 * a + b] = t.cval(a + 1, b + 1);
    return e;
}

void toTensor(const Tensor2& from, ZQtensor& to) {
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) to.val(a + 1, b + 1) = from[3 * a + b];
}

}  // namespace
}  // namespace new_template

using new_template::va;
using new_template::vb;
using new_template::maxScalars;
using new_template::maxTensors;
using new_template::StoreModel;
using new_template::voigtStrain;
using new_template::fromTensor;
using new_template::toTensor;

// ------------------------------------------------------------ construction
bool NewTemplate3Dep::check(const MaterialParameter& store, const new_template::ElasticState& elastic, const new_template::YieldFunction& yield,
                            const new_template::PlasticFlow& flow, const new_template::ScalarEvolution* const* scalarLaws,
                            const new_template::TensorEvolution* const* tensorLaws, int method, int subincrements,
                            int maxIterations, double tolerance1, double tolerance2, std::ostream& why) {
    // Tests run from the store's counts to the settings to the components, and the first failure
    // ends them, so why holds one reason. The counts come first because they bound the loops over
    // the laws.
    const int nS = store.getNum_Internal_Scalar(), nT = store.getNum_Internal_Tensor();
    if (store.getNum_Material_Constant() < 1) {
        why << "Error!! NewTemplate3Dep:: number of input parameter for material constants less than 1. "
               "Remind: NewTemplate3Dep:: the 1st material constant is the density. ";
        return false;
    }
    if (nS > maxScalars || nT > maxTensors) {
        why << "NewTemplate3Dep: at most " << maxScalars << " internal scalar and " << maxTensors
            << " internal tensors (" << nS << " and " << nT << " given)";
        return false;
    }
    if (method < 0 || method > 3) {
        why << "NewTemplate3Dep: integration method " << method
            << " is none of 0 (explicit), 1 (implicit), 2 (implicit with substep doubling), 3 (scaled explicit)";
        return false;
    }
    // Written as !(x > 0.0), the test also refuses a NaN tolerance, which x <= 0.0 would let
    // through.
    if (subincrements < 1 || maxIterations < 1 || !(tolerance1 > 0.0) || !(tolerance2 > 0.0)) {
        why << "NewTemplate3Dep: the number of sub-increments and of iterations must be at least 1 and both "
               "tolerances positive";
        return false;
    }
    if (!elastic.check(store, why) || !yield.check(store, why) || !flow.check(store, why)) return false;
    // The array of laws may be null when the store has no variable of that kind, since the loop
    // then does not run.
    for (int i = 0; i < nS; ++i)
        if (!scalarLaws || !scalarLaws[i]) {
            why << "NewTemplate3Dep: no evolution law for internal scalar " << i + 1;
            return false;
        } else if (!scalarLaws[i]->check(store, why))
            return false;
    for (int i = 0; i < nT; ++i)
        if (!tensorLaws || !tensorLaws[i]) {
            why << "NewTemplate3Dep: no evolution law for internal tensor " << i + 1;
            return false;
        } else if (!tensorLaws[i]->check(store, why))
            return false;
    return true;
}

NewTemplate3Dep::NewTemplate3Dep(int tag, const MaterialParameter& store, const new_template::ElasticState& elastic,
                                 const new_template::YieldFunction& yield, const new_template::PlasticFlow& flow,
                                 const new_template::ScalarEvolution* const* scalarLaws, const new_template::TensorEvolution* const* tensorLaws,
                                 int method, int subincrements, int maxIterations, double tolerance1,
                                 double tolerance2)
    : Recorded(tag, classTag), store_(store.newObj()), elastic_(elastic.newObj()), yield_(yield.newObj()),
      flow_(flow.newObj()), method_(method), subincrements_(subincrements), maxIterations_(maxIterations),
      tolerance1_(tolerance1), tolerance2_(tolerance2) {
    // The laws are copied like the store and the components, so the arguments stay the caller's
    // and may go away after construction.
    for (int i = 0; i < store.getNum_Internal_Scalar(); ++i)
        scalarLaws_.emplace_back(scalarLaws && scalarLaws[i] ? scalarLaws[i]->newObj() : nullptr);
    for (int i = 0; i < store.getNum_Internal_Tensor(); ++i)
        tensorLaws_.emplace_back(tensorLaws && tensorLaws[i] ? tensorLaws[i]->newObj() : nullptr);
    applySettings();
    // The start has to be kept before revertToStart, which loads the store and the law states from
    // it and then sets the stress, the strain and the elastic tangent.
    keepStart();
    revertToStart();
}

// Records the internal variables and the law states that revertToStart goes back to. Copies of the
// material share this object through start_, so it must not be written once it is set;
// revertToStart clones its store for that reason.
void NewTemplate3Dep::keepStart() {
    if (!store_) return;
    auto kept = std::make_shared<Start>(Start{*store_, {}});
    // The kept store's committed values are made equal to its current ones, so a store cloned from
    // it has nothing uncommitted.
    kept->store.commit();
    for (const auto& law : tensorLaws_) {
        // A law without state gets an empty entry rather than none, which keeps lawStates in step
        // with tensorLaws_.
        std::vector<double> state(law ? law->stateSize() : 0, 0.0);
        if (law) law->saveState(state.data());
        kept->lawStates.push_back(std::move(state));
    }
    start_ = std::move(kept);
}

NewTemplate3Dep::NewTemplate3Dep() : Recorded(0, classTag) { applySettings(); }

// Clones the store and the components but shares start_. Stress, strains and tangent are not
// carried over; getCopy sets them through toElasticStart, and another user of this constructor has
// to do the same.
NewTemplate3Dep::NewTemplate3Dep(const NewTemplate3Dep& o)
    : Recorded(o.getTag(), classTag), store_(o.store_ ? o.store_->newObj() : nullptr),
      elastic_(o.elastic_ ? o.elastic_->newObj() : nullptr), yield_(o.yield_ ? o.yield_->newObj() : nullptr),
      flow_(o.flow_ ? o.flow_->newObj() : nullptr), method_(o.method_), subincrements_(o.subincrements_),
      maxIterations_(o.maxIterations_), tolerance1_(o.tolerance1_), tolerance2_(o.tolerance2_), start_(o.start_) {
    for (const auto& l : o.scalarLaws_) scalarLaws_.emplace_back(l->newObj());
    for (const auto& l : o.tensorLaws_) tensorLaws_.emplace_back(l->newObj());
    applySettings();
}

NewTemplate3Dep::~NewTemplate3Dep() = default;

// Derives the engine's settings from the method, the iteration limit and the tolerances, so it has
// to run again whenever one of these changes, as after reading a record. It starts from default
// objects, which drops what integrateWith set for an earlier attempt.
void NewTemplate3Dep::applySettings() {
    settings_ = IntegrationSettings{};
    settings_.f_relative_tol = tolerance1_;
    settings_.stress_relative_tol = tolerance2_;
    policy_ = elastoplastic::ReturnMappingPolicy{};
    // The surface crossing is found at least as sharply as 1e-6: a tolerance1_ of 1e-4 gives 1e-6,
    // and one of 1e-8 stays 1e-8. The iteration limit for it is raised to 20 where the user's is
    // lower.
    policy_.crossingTolerance = std::min(tolerance1_, 1e-6);
    policy_.crossingMaxIterations = std::max(maxIterations_, 20);
    policy_.nonNegativeMultiplier = true;
    policy_.symmetriseIterates = true;
    policy_.explicitPullBack = method_ == ScaledExplicit;
    // The scaled explicit method takes each sub-increment as a step of its
    // own: its elastic prediction, its test against the yield surface and
    // its crossing, and the last one's tangent.
    policy_.explicitSubstepsEachTested = method_ == ScaledExplicit;
    // Internal variables move at the stress each sub-increment starts from,
    // where the multiplier's hardening term was taken: rates taken at the
    // predictor instead carry the stress off the yield surface wherever they
    // change fast with the stress ratio (SANISAND 2008's cap weight).
    policy_.subIncrementEvolvesAtPredictor = false;
    policy_.maxSubincrements = 1024;
    policy_.methods = 0b111110;
    policy_.apexReturn = true;
}

// ------------------------------------------------------------ integration
template <int NQ>
int NewTemplate3Dep::integrateWith(const Tensor2& depsilon) {
    StoreModel<NQ> model(*store_, *elastic_, *yield_, *flow_, scalarLaws_, tensorLaws_, commitStrain_ + depsilon);
    elastoplastic::ReturnMapping<StoreModel<NQ>> engine(model, settings_, policy_, report_);
    // The engine's result lands in this local object first, so a failed attempt leaves the trial
    // stress, plastic strain and tangent members alone.
    elastoplastic::TrialPoint out;
    // One attempt of the whole increment from the committed state (the
    // engine restores the store's committed internal variables first).
    auto attempt = [&](int engineMethod) {
        for (auto& law : tensorLaws_) law->startIncrement(commitStress_, *store_);
        return engine.integrate(engineMethod, depsilon, commitStress_, commitPlastic_, out);
    };
    // Backward Euler in n equal sub-increments: the engine divides by the
    // allowed size, set between n - 1 and n of them.
    auto implicitIn = [&](int n) {
        settings_.n_max_iterations = maxIterations_;
        policy_.subincrements = elastoplastic::ReturnMappingPolicy::Subincrements::Equal;
        const double largest = elastoplastic::maxAbs(depsilon);
        // Dividing by n - 0.5 keeps the quotient clear of a whole number, where round-off could
        // change the count. With a largest component of 0.007 and n = 4 the size is 0.007 / 3.5 =
        // 0.002, and 0.007 / 0.002 = 3.5 lies midway between 3 and 4. A zero increment takes size
        // 1.0, since a size of 0 would be divided by.
        settings_.allowed_subincrement = largest > 0.0 ? largest / (n - 0.5) : 1.0;
        return attempt(3);
    };
    int result = -1;
    switch (method_) {
        case Explicit:
        case ScaledExplicit:
            // For the explicit methods this engine setting carries the number of sub-increments,
            // not maxIterations_. The numbers given to attempt (3 and 4) are the engine's own and
            // differ from the values of method_.
            settings_.n_max_iterations = subincrements_;
            result = attempt(4);
            break;
        case Implicit: result = implicitIn(subincrements_); break;
        case ImplicitLineSearch: {
            // The whole increment in 1, 2, 4 ... equal sub-increments, each
            // attempt from the committed state; a diverged attempt says so
            // once and leaves nothing behind (the trial state and the tangent
            // are written from a converged one only).
            subincrements_ = 1;
            // Failing with few sub-increments is an expected outcome here, so the engine is
            // silenced and one message follows if the largest count fails too.
            engine.quiet(true);
            int attempts = 0;
            // Each count starts over from the committed state instead of going on from the last
            // one, so success at n = 8 has cost 1 + 2 + 4 + 8 = 15 sub-increments and is reported
            // as 4 attempts.
            for (int n = 1; n <= maxDoublingSubincrements; n *= 2) {
                ++attempts;
                if (implicitIn(n) == 0) {
                    result = 0;
                    break;
                }
            }
            report_.attempts = attempts;
            if (result != 0)
                std::cout << statementName() << ": the increment (largest strain component " << elastoplastic::maxAbs(depsilon)
                          << ") diverges in 1, 2, 4, ... and " << maxDoublingSubincrements
                          << " equal sub-increments, the most this method takes; smaller load steps, or a larger "
                             "maximum_number_of_iterations (it is "
                          << maxIterations_ << "), let it converge" << integrationPlaceText() << "." << std::endl;
            break;
        }
        default: return -1;
    }
    // From here the attempt has converged. The trial strain is not set here; integrate does that
    // once its own tests have passed.
    if (result != 0) return -1;
    trialStress_ = out.stress;
    trialPlastic_ = out.plasticStrain;
    stiffness_ = out.tangent;
    return 0;
}

// Integrates one increment from the committed state and returns 0 or -1. On -1 after an attempt,
// stress, strains, store and law states are back at the committed values, so the caller can try
// another increment at once.
int NewTemplate3Dep::integrate(const Tensor2& depsilon) {
    if (!store_ || !elastic_ || !yield_ || !flow_) return -1;
    // The failure flag belongs to this increment alone; one left from an earlier call would make a
    // good result fail below.
    store_->clearFailure();
    // One scalar and two tensors give 1 + 9 * 2 = 19. A count of 0 shares the instantiation of
    // size 1, whose single place is then padding.
    const int nq = store_->getNum_Internal_Scalar() + 9 * store_->getNum_Internal_Tensor();
    int result;
    switch (nq) {
        case 0:
        case 1: result = integrateWith<1>(depsilon); break;
        case 9: result = integrateWith<9>(depsilon); break;
        case 10: result = integrateWith<10>(depsilon); break;
        case 18: result = integrateWith<18>(depsilon); break;
        case 19: result = integrateWith<19>(depsilon); break;
        default: result = -1;
    }
    bool finite = true;
    // A NaN or infinite stress counts as a failure even when the engine has returned 0, so it
    // cannot reach commitState.
    for (double v : trialStress_.v) finite = finite && std::isfinite(v);
    if (result == 0 && finite) {
        // The laws hold at the strain reached (a sand's void ratio).
        std::ostringstream why;
        // Asked only after a converged step, because the laws judge the strain at its end; the
        // first law that refuses ends the loop and turns the step into a failure.
        for (const auto& law : tensorLaws_)
            if (!law->holdsAt(commitStrain_ + depsilon, *store_, why)) {
                std::cerr << statementName() << ": " << why.str() << "; the step is not integrated"
                          << integrationPlaceText() << "." << std::endl;
                result = -1;
                break;
            }
    } else if (!explained_) {
        // Why, as far as the elasticity tells, once for each committed
        // state: the step is tried again in other sizes and iterations.
        std::ostringstream why;
        elastic_->explainFailure(commitStress_, *store_, why);
        if (!why.str().empty())
            std::cerr << statementName() << ": " << why.str() << integrationPlaceText() << "." << std::endl;
        // Set even when the elasticity had nothing to say. commitState and toElasticStart clear
        // it, while revertToLastCommit does not, so retries from the same state stay quiet.
        explained_ = true;
    }
    // A bad index reads as 0 and the engine may still converge on it, so a failed store voids the
    // result as well. The store and the laws are put back along with the stress and strains, or
    // the next attempt would mix two states.
    if (result != 0 || store_->failed() || !finite) {
        trialStress_ = commitStress_;
        trialStrain_ = commitStrain_;
        trialPlastic_ = commitPlastic_;
        store_->revert();
        for (auto& law : tensorLaws_) law->revertState();
        return -1;
    }
    // Reached only by a sound step. The note on the step size follows if the method is explicit,
    // this material has not been warned yet and the plastic strain has changed; an elastic step
    // gives none.
    trialStrain_ = commitStrain_ + depsilon;
    if ((method_ == Explicit || method_ == ScaledExplicit) && !explicit_step_notes::warned(getTag()) &&
        elastoplastic::norm(trialPlastic_ - commitPlastic_) > 0.0)
        noteExplicitStep(depsilon);
    return 0;
}

// A plastic increment of the explicit algorithms against the size that a
// sand's cone keeps stable at the committed state; warns once per material
// and stage (a surface without such a cone gives no size).
void NewTemplate3Dep::noteExplicitStep(const Tensor2& depsilon) const {
    // The stable size is worked out at the committed state, where the increment starts, and not at
    // the stress it reached.
    const double limit = explicit_step_notes::stableSize(yield_->coneOpening(*store_),
                                                         elastoplastic::pressure(commitStress_),
                                                         elastic_->shearModulus(commitStress_, commitStrain_, *store_));
    // The size of one sub-increment is compared with the limit. A strain of 0.002 in 4
    // sub-increments gives 0.0005; against a limit of 0.0003 the advice is ceil(0.002 / 0.0003) =
    // 7 sub-increments.
    const double strain = elastoplastic::maxAbs(depsilon), size = strain / subincrements_;
    // The negated form also returns when the limit is NaN, so the division below is not used for
    // advice then.
    if (!(size > limit)) return;
    std::ostringstream remedy;
    remedy << "give number_of_subincrements = " << static_cast<long>(std::ceil(strain / limit))
           << " or more (it is " << subincrements_ << "), or algorithm = 1 (implicit)";
    const std::string type = materialStatementTypeOf(getTag(), getClassTag(), "NewTemplate3Dep");
    explicit_step_notes::warn(getTag(), size, limit, remedy.str(), type.c_str());
}

std::string NewTemplate3Dep::statementName() const {
    return materialStatementTypeOf(getTag(), getClassTag(), "NewTemplate3Dep") + " material " + std::to_string(getTag());
}

int NewTemplate3Dep::setTrialStrainTensor(const Tensor2& strain) { return integrate(strain - commitStrain_); }

int NewTemplate3Dep::setTrialStrain(const Vector& v) { return setTrialStrainTensor(voigtStrain(v)); }
int NewTemplate3Dep::setTrialStrain(const Vector& v, const Vector&) { return setTrialStrain(v); }
// Increments too count from the last commit: a second call before commitState replaces the first
// one's result instead of adding to it.
int NewTemplate3Dep::setTrialStrainIncr(const Vector& v) { return integrate(voigtStrain(v)); }
int NewTemplate3Dep::setTrialStrainIncr(const Vector& v, const Vector&) { return setTrialStrainIncr(v); }
int NewTemplate3Dep::setTrialStrain(const ZQtensor& t) { return setTrialStrainTensor(fromTensor(t)); }
int NewTemplate3Dep::setTrialStrain(const ZQtensor& t, const ZQtensor&) { return setTrialStrain(t); }
int NewTemplate3Dep::setTrialStrainIncr(const ZQtensor& t) { return integrate(fromTensor(t)); }
int NewTemplate3Dep::setTrialStrainIncr(const ZQtensor& t, const ZQtensor&) { return setTrialStrainIncr(t); }

// ------------------------------------------------------------ six-component forms
namespace {

// The index pairs of the six positions (one-based) and their weights.
constexpr int pairI[6] = {1, 2, 3, 1, 2, 1}, pairJ[6] = {1, 2, 3, 2, 3, 3};
constexpr double sqrt2 = 1.4142135623730951, inverseSqrt2 = 0.7071067811865476;
// A shear pair stands for two equal entries of a symmetric tensor. With sqrt2 on each factor their
// product counts twice, so products of six-component forms equal the full double contractions. The
// order here is 11, 22, 33, 12, 23, 13, while va and vb put 13 before 23; forms of the two kinds
// must not be mixed.
constexpr double weight[6] = {1.0, 1.0, 1.0, sqrt2, sqrt2, sqrt2};
constexpr double inverseWeight[6] = {1.0, 1.0, 1.0, inverseSqrt2, inverseSqrt2, inverseSqrt2};

// Whether t is of rank `rank` with every dimension 3; else the line of `what`.
bool ofRank(const ZQtensor& t, int rank, const char* what) {
    // The rank is tested first and the loop stops at the first mismatch, so dim is asked only for
    // dimensions the tensor has.
    bool three = t.rank() == rank;
    for (int d = 1; three && d <= rank; ++d) three = t.dim(d) == 3;
    if (!three) {
        std::cout << "NewTemplate3Dep::" << what << " - tensor must be of rank " << rank;
        if (t.rank() == rank) std::cout << " and dimension 3";
        std::cout << std::endl;
    }
    return three;
}

}  // namespace

int NewTemplate3Dep::Tensor2MatrixSysR4(const ZQtensor& C, Matrix& M) {
    if (!ofRank(C, 4, "Tensor2MatrixSysR4")) return 1;
    if (M.rowCount() != 6 || M.columnCount() != 6) {
        std::cout << "NewTemplate3Dep::Tensor2MatrixSysR4 - matrix must be of (6, 6)" << std::endl;
        return 1;
    }
    // Only one of the symmetric entries is read for each pair, so C needs its minor symmetries to
    // be carried over in full. An entry 1111 has factor 1, 1112 has sqrt2 and 1212 has 2.
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
            M(a, b) = weight[a] * weight[b] * C.cval(pairI[a], pairJ[a], pairI[b], pairJ[b]);
    return 0;
}

int NewTemplate3Dep::Tensor2VectorSysR2(const ZQtensor& T, Vector& v) {
    if (!ofRank(T, 2, "Tensor2VectorSysR2")) return 1;
    if (v.size() != 6) {
        std::cout << "NewTemplate3Dep::Tensor2VectorSysR2 - matrix must be of size 6" << std::endl;
        return 1;
    }
    // Only the entry (i, j) with i <= j is read; T is taken to be symmetric.
    for (int a = 0; a < 6; ++a) v(a) = weight[a] * T.cval(pairI[a], pairJ[a]);
    return 0;
}

int NewTemplate3Dep::Matrix2TensorSysR4(const Matrix& M, ZQtensor& C) {
    if (!ofRank(C, 4, "Matrix2TensorSysR4")) return 1;
    if (M.rowCount() < 6 || M.columnCount() < 6) {
        std::cout << "NewTemplate3Dep::Matrix2TensorSysR4 - matrix must be no less than (6, 6)" << std::endl;
        return 1;
    }
    // The weights are undone and the value is written to all four places that the minor symmetries
    // make equal. For a shear pair on both sides the factor is 0.5, so M(3, 3) = 2G gives 1212,
    // 2112, 1221 and 2121 the value G; for two normal pairs the four writes hit the same entry.
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) {
            const double x = M(a, b) * inverseWeight[a] * inverseWeight[b];
            const int i = pairI[a], j = pairJ[a], k = pairI[b], l = pairJ[b];
            C.val(i, j, k, l) = x;
            C.val(j, i, k, l) = x;
            C.val(i, j, l, k) = x;
            C.val(j, i, l, k) = x;
        }
    return 0;
}

int NewTemplate3Dep::Vector2TensorSysR2(const Vector& v, ZQtensor& T, int shift) {
    if (!ofRank(T, 2, "Vector2TensorSysR2")) return 1;
    if (v.size() < 6) {
        std::cout << "NewTemplate3Dep::Vector2TensorSysR2 - matrix less than size 6" << std::endl;
        return 1;
    }
    for (int a = 0; a < 6; ++a) {
        const double x = v(shift + a) * inverseWeight[a];
        T.val(pairI[a], pairJ[a]) = x;
        T.val(pairJ[a], pairI[a]) = x;
    }
    return 0;
}

int NewTemplate3Dep::Stiffness2Compliance(const ZQtensor& D, ZQtensor& C) {
    if (!ofRank(D, 4, "Stiffness2Compliance") || !ofRank(C, 4, "Stiffness2Compliance")) return 1;
    Matrix stiffness(6, 6), compliance(6, 6);
    const int status = Tensor2MatrixSysR4(D, stiffness) + stiffness.Invert(compliance);
    // A singular D has no compliance: C is left as it was.
    if (status != 0) return status;
    return Matrix2TensorSysR4(compliance, C);
}

// ------------------------------------------------------------ results
// Engineering shear strains: column J of a shear pair carries the mean of
// the two tensor columns, so an isotropic stiffness gives D(3,3) = G.
const Matrix& NewTemplate3Dep::getTangent() {
    for (int I = 0; I < 6; ++I)
        for (int J = 0; J < 6; ++J) {
            // 4 * J is 3 * J + J, the column of a normal strain. The two columns of a shear strain
            // are 1 and 3 for J = 3, and 5 and 7 for J = 5.
            const int r = 3 * va[I] + vb[I];
            D_(I, J) = J < 3 ? stiffness_(r, 4 * J)
                             : 0.5 * (stiffness_(r, 3 * va[J] + vb[J]) + stiffness_(r, 3 * vb[J] + va[J]));
        }
    return D_;
}

const ZQmatrix& NewTemplate3Dep::getTangentZQmatrix() {
    const Matrix& D = getTangent();
    for (int I = 0; I < 6; ++I)
        for (int J = 0; J < 6; ++J) tangentM_.mval(I, J) = D(I, J);
    return tangentM_;
}

const Vector& NewTemplate3Dep::getStress() {
    // Fills the same member at each call, so a reference kept from an earlier call shows the new
    // values. Shear stresses are the plain tensor entries, without the factor 2 that the strains
    // get.
    for (int I = 0; I < 6; ++I) sigma_(I) = trialStress_[3 * va[I] + vb[I]];
    return sigma_;
}

const Vector& NewTemplate3Dep::getStrain() {
    // The inverse of voigtStrain: a tensor shear of 0.001 is returned as 0.002.
    for (int I = 0; I < 6; ++I) epsilon_(I) = (I < 3 ? 1.0 : 2.0) * trialStrain_[3 * va[I] + vb[I]];
    return epsilon_;
}

const ZQtensor& NewTemplate3Dep::getTangentTensor() {
    // The stiffness goes out entry by entry, without the mean over shear columns that getTangent
    // takes.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c)
                for (int d = 0; d < 3; ++d) tangentT_.val(a + 1, b + 1, c + 1, d + 1) = stiffness_(3 * a + b, 3 * c + d);
    return tangentT_;
}
const stresstensor& NewTemplate3Dep::getStressTensor() {
    toTensor(trialStress_, stressT_);
    return stressT_;
}
const straintensor& NewTemplate3Dep::getStrainTensor() {
    toTensor(trialStrain_, strainT_);
    return strainT_;
}
const straintensor& NewTemplate3Dep::getPlasticStrainTensor() {
    toTensor(trialPlastic_, plasticT_);
    return plasticT_;
}

// ------------------------------------------------------------ state
int NewTemplate3Dep::commitState() {
    // A new committed state may again explain its first failure.
    explained_ = false;
    commitStress_ = trialStress_;
    commitStrain_ = trialStrain_;
    commitPlastic_ = trialPlastic_;
    committedStiffness_ = stiffness_;
    // The store is null in a material made by the default constructor, which is filled only by
    // reading a record.
    if (store_) store_->commit();
    for (auto& law : tensorLaws_) law->commitState();
    return 0;
}

// Brings back the tangent with the stress and strains, so a caller does not go on with the
// stiffness of an abandoned trial.
int NewTemplate3Dep::revertToLastCommit() {
    trialStress_ = commitStress_;
    trialStrain_ = commitStrain_;
    trialPlastic_ = commitPlastic_;
    stiffness_ = committedStiffness_;
    if (store_) store_->revert();
    for (auto& law : tensorLaws_) law->revertState();
    return 0;
}

int NewTemplate3Dep::revertToStart() {
    // A material that has not yet been read from a record has nothing to go back to, and this
    // counts as success.
    if (!elastic_ || !store_) return 0;
    if (start_ && start_->lawStates.size() == tensorLaws_.size()) {
        // The store has to be replaced before toElasticStart, which commits it and evaluates the
        // stiffness from it. A clone is taken because other copies of the material use the same
        // kept start.
        store_.reset(start_->store.newObj());
        for (std::size_t i = 0; i < tensorLaws_.size(); ++i)
            if (tensorLaws_[i] && static_cast<int>(start_->lawStates[i].size()) == tensorLaws_[i]->stateSize())
                tensorLaws_[i]->loadState(start_->lawStates[i].data());
    }
    toElasticStart();
    return 0;
}

// Sets trial and committed state alike: the elastic state's stress and strain, no plastic strain,
// and the internal variables as they now are in the store. The stiffness comes last, as it is
// evaluated at the values set before it; until the first integration the tangent is therefore the
// elastic one.
void NewTemplate3Dep::toElasticStart() {
    explained_ = false;
    commitStress_ = trialStress_ = elastic_->getStress();
    commitStrain_ = trialStrain_ = elastic_->getStrain();
    commitPlastic_ = trialPlastic_ = Tensor2{};
    store_->commit();
    elastic_->getElasticStiffness(commitStress_, commitStrain_, *store_, stiffness_);
    committedStiffness_ = stiffness_;
}

// A copy keeps the internal variables as they are and starts from the
// elastic state's stress and strain (the material-point tests copy the
// material of the statement, which is at its start).
NDMaterial* NewTemplate3Dep::getCopy() {
    // The copy shares the kept start, so a later revertToStart takes it to the start of the
    // material it was copied from, not to the internal variables it had when copied.
    auto* copy = new NewTemplate3Dep(*this);
    if (copy->elastic_ && copy->store_) copy->toElasticStart();
    return copy;
}

NDMaterial* NewTemplate3Dep::getCopy(const char* type) {
    // The one type that is accepted; another name or a null pointer ends in the message and a null
    // result.
    if (type && std::string(type) == "ThreeDimensional") return getCopy();
    std::cout << "NewTemplate3Dep::getCopy failed to get model: " << (type ? type : "") << std::endl;
    return nullptr;
}

double NewTemplate3Dep::getRho() const {
    // Constant 1 of the store is the density, which is why check insists on at least one constant;
    // a material without a store gives 0.
    return store_ && store_->getNum_Material_Constant() > 0 ? store_->getMaterial_Constant(0) : 0.0;
}

namespace {
// The names stand in the order of the method numbers 0 to 3 that check accepts.
const char* methodName(int method) {
    static const char* const names[4] = {"Explicit", "Implicit", "ImplicitLineSearch", "ScaledExplicit"};
    return method >= 0 && method < 4 ? names[method] : "unknown";
}

void printTensor(std::ostream& s, const char* what, const elastoplastic::Tensor2& t) {
    s << "  " << what << ":";
    for (double v : t.v) s << " " << v;
    s << "\n";
}

void printComponent(std::ostream& s, const char* kind, const Component& c) {
    s << "  " << kind << ": " << c.name() << " (class tag " << c.getClassTag() << "), indices";
    for (int i = 0; i < c.indices().n; ++i) s << " " << c.indices().v[i];
    s << "\n";
}
}  // namespace

// The settings, the store, the components with their indices and the trial
// and committed state (tensors as nine values, row by row).
void NewTemplate3Dep::Print(std::ostream& s, int) {
    s << "NewTemplate3Dep, tag " << getTag() << "\n"
      << "  integration method " << method_ << " (" << methodName(method_) << "), sub-increments " << subincrements_
      << ", iterations " << maxIterations_ << ", tolerances " << tolerance1_ << " " << tolerance2_ << "\n";
    // The default constructor leaves these pointers null, and printing such a material must not
    // follow them.
    if (!store_ || !elastic_ || !yield_ || !flow_) {
        s << "  no store and no components\n";
        return;
    }
    s << "  material constants (" << store_->getNum_Material_Constant() << "):";
    for (int i = 0; i < store_->getNum_Material_Constant(); ++i) s << " " << store_->getMaterial_Constant(i);
    s << "\n  internal scalars (" << store_->getNum_Internal_Scalar() << "):";
    for (int i = 0; i < store_->getNum_Internal_Scalar(); ++i) s << " " << store_->getInternal_Scalar(i);
    s << "\n";
    for (int i = 0; i < store_->getNum_Internal_Tensor(); ++i) {
        const std::string what = "internal tensor " + std::to_string(i + 1);
        printTensor(s, what.c_str(), store_->getInternal_Tensor(i));
    }
    printComponent(s, "elastic state", *elastic_);
    printComponent(s, "yield function", *yield_);
    printComponent(s, "plastic flow", *flow_);
    for (const auto& l : scalarLaws_) printComponent(s, "scalar law", *l);
    for (const auto& l : tensorLaws_) printComponent(s, "tensor law", *l);
    printTensor(s, "trial stress", trialStress_);
    printTensor(s, "trial strain", trialStrain_);
    printTensor(s, "trial plastic strain", trialPlastic_);
    printTensor(s, "committed stress", commitStress_);
    printTensor(s, "committed strain", commitStrain_);
    printTensor(s, "committed plastic strain", commitPlastic_);
}

// ------------------------------------------------------------ work
double NewTemplate3Dep::getEnergy(double x) {
    std::cout << "\n" << std::string(77, '*') << "\n" << "\nResults of Direct Calculation: \n\n";
    const Tensor2 increment = trialStrain_ - prevEnergyStrain_;
    // The trapezoidal rule on the step since the last call: one stress component going from 0 to
    // 10 over a strain of 0.002 adds 0.5 * 10 * 0.002 = 0.01. The state is remembered at the end,
    // so a second call at an unchanged state adds nothing.
    const double work = elastoplastic::dot(0.5 * (trialStress_ + prevEnergyStress_), increment);
    // An exact comparison of x with the first strain component. The total is cleared before the
    // step's work is added, so after a reset it equals the work of this step.
    if (x == trialStrain_[0]) {
        totalEnergy_ = 0.0;
        std::cout << "\n****** Resetting energy to zero ******" << std::endl;
    }
    totalEnergy_ += work;
    toTensor(trialStrain_, strainT_);
    // The streams are flushed before and after the tensor prints itself, which keeps its lines in
    // place should it write through C stdio.
    std::cout << std::flush;
    strainT_.print("tStn", "tStrain");
    std::fflush(stdout);
    std::cout << "\nTotalEnergy= " << totalEnergy_ << "\n" << "\n" << std::string(74, '*') << "\n";
    prevEnergyStress_ = trialStress_;
    prevEnergyStrain_ = trialStrain_;
    return totalEnergy_;
}

double NewTemplate3Dep::resetEnergy() {
    // Only the total is cleared; the stress and strain of the last getEnergy call stay, so the
    // next call still measures its step from there.
    totalEnergy_ = 0.0;
    std::cout << "\n****** Resetting energy to zero ******" << std::endl;
    return 0.0;
}

// ------------------------------------------------------------ restart
// An ID: the size of the next ID and the number of components. An ID: tag,
// method, sub-increments, iterations, the number of laws of each kind, then
// per component (elastic, yield, flow, scalar laws, tensor laws) its class
// tag, its index count and its indices. A Vector: the two tolerances, then
// the committed stress, strain and plastic strain and the elastic state's
// stress and strain (nine values each), then the tensor laws' states. The
// store follows. A reader makes the components and the store anew and takes
// them only once the whole record is read and found sound, so a record
// refused or cut short changes nothing.
void NewTemplate3Dep::record(RecordIO& r) {
    using namespace new_template;
    const bool out = r.sending();
    // A sender needs all of these, since they are dereferenced below without further tests.
    if (out && (!store_ || !elastic_ || !yield_ || !flow_)) {
        r.refuse("NewTemplate3Dep::sendSelf -- the material has no store or components\n");
        return;
    }
    const std::string refusal = "NewTemplate3Dep::receiveSelf -- ";
    auto refuse = [&](const std::string& what) { r.refuse((refusal + what + "\n").c_str()); };
    r.failingWith(out ? "NewTemplate3Dep::sendSelf -- failed to send the material record\n"
                      : refusal + "failed to receive the material record\n");

    ID head(2), data;
    if (out) {
        std::vector<const Component*> parts{elastic_.get(), yield_.get(), flow_.get()};
        for (const auto& l : scalarLaws_) parts.push_back(l.get());
        for (const auto& l : tensorLaws_) parts.push_back(l.get());
        // Six leading numbers, then two plus the index count for each component: three components
        // with 3, 4 and 4 indices make 6 + 5 + 6 + 6 = 23.
        int size = 6;
        for (const Component* c : parts) size += 2 + c->indices().n;
        head(0) = size;
        head(1) = static_cast<int>(parts.size());
        data = ID(size);
        int k = 0;
        data(k++) = getTag();
        data(k++) = method_;
        data(k++) = subincrements_;
        data(k++) = maxIterations_;
        data(k++) = static_cast<int>(scalarLaws_.size());
        data(k++) = static_cast<int>(tensorLaws_.size());
        for (const Component* c : parts) {
            data(k++) = c->getClassTag();
            data(k++) = c->indices().n;
            for (int i = 0; i < c->indices().n; ++i) data(k++) = c->indices().v[i];
        }
    }
    r.id(head);
    if (!r.ok()) return;
    if (!out && (head.size() != 2 || head(0) < 6 || head(0) > 6 + 5 * (2 + ComponentIndices::capacity) ||
                 head(1) < 3 || head(1) > 6))
        return refuse("the material record is malformed");
    r.id(data);
    if (!r.ok()) return;

    // The reader's components, of the record's classes and indices.
    std::vector<std::unique_ptr<Component>> made;
    int nS = static_cast<int>(scalarLaws_.size()), nT = static_cast<int>(tensorLaws_.size());
    if (!out) {
        // The length announced in the first ID must be the length received; the bounds tests of
        // the loop below are made against head(0).
        if (data.size() != head(0)) return refuse("the material record is malformed");
        nS = data(4), nT = data(5);
        // Ties the law counts to the number of components, so that places 0 to 2 of made are
        // elastic state, yield function and flow, the next nS the scalar laws and the last nT the
        // tensor laws. The method, the sub-increments and the iterations must meet the same limits
        // as in check.
        if (nS < 0 || nS > maxScalars || nT < 0 || nT > maxTensors || 3 + nS + nT != head(1) || data(1) < 0 ||
            data(1) > 3 || data(2) < 1 || data(3) < 1)
            return refuse("the material record is malformed");
        int k = 6;
        for (int p = 0; p < head(1); ++p) {
            // The tag and the count are tested against the end before they are read, and n against
            // the capacity before it sizes the loop into ix.v.
            if (k + 2 > head(0)) return refuse("the material record is malformed");
            const int tag = data(k++), n = data(k++);
            if (n < 0 || n > ComponentIndices::capacity || k + n > head(0))
                return refuse("the material record is malformed");
            // The new component is owned from the start, so each refusal below frees it and those
            // already made.
            std::unique_ptr<Component> c(makeComponent(tag));
            const char* kinds[] = {"elastic state", "yield function", "plastic flow"};
            if (!c) return refuse(p < 3 ? kinds[p] : "evolution law of unknown class tag");
            ComponentIndices ix;
            ix.n = n;
            for (int i = 0; i < n; ++i) ix.v[i] = data(k++);
            // A default component has its class's index count, so setIndices refuses a record with
            // another one.
            if (!c->setIndices(ix)) return refuse("a component record has the wrong number of indices");
            made.push_back(std::move(c));
        }
    }
    // The tensor laws of each side.
    std::vector<TensorEvolution*> laws;
    if (out)
        for (const auto& l : tensorLaws_) laws.push_back(l.get());
    else
        for (int p = 3 + nS; p < head(1); ++p)
            if (auto* law = dynamic_cast<TensorEvolution*>(made[p].get())) laws.push_back(law);
    // The states' total length is needed before the vector can be sized, which is why the laws are
    // picked out before their kinds are tested. A component of another kind is left out of laws,
    // and the count is compared with nT later.
    int extra = 0;
    for (const TensorEvolution* l : laws) extra += l->stateSize();
    // The start follows the state: the start's internal scalars, its
    // internal tensors (9 values each) and its tensor laws' states. A
    // record written before the start was kept ends with the state (and a
    // material read from one is written again so).
    const int stateCount = 2 + 45 + extra, startCount = nS + 9 * nT + extra;
    // The reader tells the two forms apart by length. With one scalar, one tensor and no law state
    // the vector has 47 values without a start and 47 + 1 + 9 = 57 with one.
    bool withStart = out ? start_ != nullptr : r.ok() && r.channel().nextVectorSize() == stateCount + startCount;
    Vector values(stateCount + (withStart ? startCount : 0));
    if (out) {
        values(0) = tolerance1_;
        values(1) = tolerance2_;
        const Tensor2* tensors[5] = {&commitStress_, &commitStrain_, &commitPlastic_, &elastic_->getStress(),
                                     &elastic_->getStrain()};
        for (int t = 0; t < 5; ++t)
            for (int j = 0; j < 9; ++j) values(2 + 9 * t + j) = (*tensors[t])[j];
        std::vector<double> state;
        // 47 is 2 tolerances plus 5 tensors of 9 values; the law states start there, and the
        // reader below uses the same offset.
        int at = 47;
        for (const TensorEvolution* l : laws) {
            state.assign(l->stateSize(), 0.0);
            l->saveState(state.data());
            for (double v : state) values(at++) = v;
        }
        if (withStart) {
            const MaterialParameter& s0 = start_->store;
            for (int i = 0; i < nS; ++i) values(at++) = s0.getInternal_Scalar(i);
            for (int i = 0; i < nT; ++i)
                for (int j = 0; j < 9; ++j) values(at++) = s0.getInternal_Tensor(i)[j];
            for (const auto& kept : start_->lawStates)
                for (double v : kept) values(at++) = v;
        }
    }
    r.vector(values);

    // The store's own record; its failure names itself first.
    std::unique_ptr<MaterialParameter> store = out ? nullptr : std::make_unique<MaterialParameter>();
    r.failingWith(out ? "" : refusal + "failed to receive the parameter store\n").object(out ? *store_ : *store);
    if (out || !r.ok()) return;

    // The store's counts must agree with the laws', as StoreModel indexes the store by the length
    // of the law lists.
    if (store->getNum_Internal_Scalar() != nS || store->getNum_Internal_Tensor() != nT)
        return refuse("the parameter store does not match the material record");
    auto* elastic = dynamic_cast<ElasticState*>(made[0].get());
    auto* yield = dynamic_cast<YieldFunction*>(made[1].get());
    auto* flow = dynamic_cast<PlasticFlow*>(made[2].get());
    if (!elastic || !yield || !flow) return refuse("a component is of the wrong kind");
    // These tests of kind are what allows the plain static_cast in take further down.
    for (int i = 0; i < nS; ++i)
        if (!dynamic_cast<ScalarEvolution*>(made[3 + i].get())) return refuse("a scalar law is of the wrong kind");
    if (static_cast<int>(laws.size()) != nT) return refuse("a tensor law is of the wrong kind");
    Tensor2 t[5];
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 9; ++j) t[i][j] = values(2 + 9 * i + j);
    {
        std::vector<double> state;
        int at = 47;
        // The states go into the newly made laws and not into the material's present ones, so a
        // refusal further on still leaves the material as it was.
        for (TensorEvolution* l : laws) {
            state.resize(l->stateSize());
            for (double& v : state) v = values(at++);
            l->loadState(state.data());
        }
    }
    // The start read, on a store of the record's constants.
    std::shared_ptr<Start> start;
    if (withStart) {
        // The start is a copy of the store just read, for its constants; its internal variables
        // are then overwritten and committed, as keepStart does.
        start = std::make_shared<Start>(Start{*store, {}});
        int at = stateCount;
        for (int i = 0; i < nS; ++i) start->store.setInternal_Scalar(i, values(at++));
        for (int i = 0; i < nT; ++i) {
            Tensor2 t;
            for (int j = 0; j < 9; ++j) t[j] = values(at++);
            start->store.setInternal_Tensor(i, t);
        }
        start->store.commit();
        for (const TensorEvolution* l : laws) {
            std::vector<double> kept(l->stateSize());
            for (double& v : kept) v = values(at++);
            start->lawStates.push_back(std::move(kept));
        }
    }
    elastic->setStress(t[3]);
    elastic->setStrain(t[4]);
    std::ostringstream why;
    // Run against the store just read and not the material's present one, since the indices belong
    // to the new numbers. This is the last point at which the record can be refused; what follows
    // replaces members.
    if (!elastic->check(*store, why) || !yield->check(*store, why) || !flow->check(*store, why))
        return refuse(why.str());

    // Sound: the material takes the record.
    auto take = [](std::unique_ptr<Component>& from, auto& into) {
        using T = typename std::remove_reference_t<decltype(into)>::element_type;
        // Ownership passes from the list to the member, and the old component is deleted by reset.
        into.reset(static_cast<T*>(from.release()));
    };
    take(made[0], elastic_);
    take(made[1], yield_);
    take(made[2], flow_);
    scalarLaws_.clear();
    tensorLaws_.clear();
    // emplace_back adds an empty pointer and returns a reference to it, which take then fills; the
    // lists were cleared above so that no old law stays in front.
    for (int i = 0; i < nS; ++i) take(made[3 + i], scalarLaws_.emplace_back());
    for (int i = 0; i < nT; ++i) take(made[3 + nS + i], tensorLaws_.emplace_back());
    store_ = std::move(store);
    start_ = std::move(start);
    setTag(data(0));
    method_ = data(1);
    subincrements_ = data(2);
    maxIterations_ = data(3);
    tolerance1_ = values(0);
    tolerance2_ = values(1);
    // Has to follow the method, the iterations and the tolerances just taken, because the engine's
    // settings are derived from them.
    applySettings();
    // The record holds the committed state only, so the trial state starts equal to it.
    commitStress_ = trialStress_ = t[0];
    commitStrain_ = trialStrain_ = t[1];
    commitPlastic_ = trialPlastic_ = t[2];
    // The tangent is not in the record either: the elastic stiffness at the committed state stands
    // in for it until the next integration. It needs the new store and elastic state, so it comes
    // after both are taken.
    elastic_->getElasticStiffness(commitStress_, commitStrain_, *store_, stiffness_);
    committedStiffness_ = stiffness_;
}

VESK_REGISTER(NDMaterial, NewTemplate3Dep, 32);
