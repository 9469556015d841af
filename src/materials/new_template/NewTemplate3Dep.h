#ifndef VESK_MATERIALS_NEW_TEMPLATE_NEWTEMPLATE3DEP_H
#define VESK_MATERIALS_NEW_TEMPLATE_NEWTEMPLATE3DEP_H

// The component-assembled elastoplastic material of the older interface: a
// parameter store and components (elastic state, yield function, plastic
// flow, one evolution law per internal variable), integrated by the
// return-mapping engine through one adaptor (StoreModel in the source).
//
// Methods, chosen per material:
//   0 Explicit           forward Euler: the yield crossing, then N equal
//                        plastic sub-increments, multiplier clamped at 0,
//                        internal variables moved at each sub-increment's
//                        start stress
//   1 Implicit           backward Euler in N equal sub-increments
//   2 ImplicitLineSearch backward Euler of the whole increment in 1 equal
//                        sub-increment, and after an attempt that diverges
//                        (does not converge) in 2, 4, 8 ... up to 1024, each
//                        attempt from the committed state, as every update
//                        (no line search); number_of_subincrements becomes 1
//   3 ScaledExplicit     as 0, each plastic sub-increment pulled back towards
//                        the updated surface
// The store holds at most one internal scalar and two internal tensors.
//
// Every update integrates the whole strain since the last commit from the
// committed state (stress, plastic strain and internal variables); commit
// and revert cover the internal variables and the tangent. A failed update returns -1 and
// leaves the trial state at the committed one. revertToStart goes back to
// the material as built: the elastic state's stress and strain, no plastic
// strain, and the internal variables and the tensor laws' states it was made
// with (a start the copies hold in common and the restart record keeps).

#include <memory>
#include <string>
#include <vector>

#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/nd/NDMaterial.h"
#include "materials/new_template/Components.h"
#include "tensors/nDarray/ZQmatrix.h"

class NewTemplate3Dep : public Recorded<NewTemplate3Dep, NDMaterial> {
public:
    static const int classTag;
    using Tensor2 = elastoplastic::Tensor2;
    using Tensor4 = elastoplastic::Tensor4;

    enum Method { Explicit = 0, Implicit = 1, ImplicitLineSearch = 2, ScaledExplicit = 3 };
    // The most equal sub-increments ImplicitLineSearch divides an increment
    // into; an increment that diverges in as many fails.
    static constexpr int maxDoublingSubincrements = 1024;

    // Takes copies of the store and of every component; scalarLaws and
    // tensorLaws hold as many laws as the store has internal scalars and
    // tensors (either may be null when the store has none of that kind).
    NewTemplate3Dep(int tag, const MaterialParameter& store, const new_template::ElasticState& elastic,
                    const new_template::YieldFunction& yield, const new_template::PlasticFlow& flow,
                    const new_template::ScalarEvolution* const* scalarLaws,
                    const new_template::TensorEvolution* const* tensorLaws, int method, int subincrements,
                    int maxIterations, double tolerance1, double tolerance2);
    NewTemplate3Dep();
    NewTemplate3Dep(const NewTemplate3Dep&);
    NewTemplate3Dep& operator=(const NewTemplate3Dep&) = delete;
    ~NewTemplate3Dep() override;

    // Whether a material of these parts can be made: the store layout, every
    // component's indices and constants, the method and the settings. The
    // reason goes to `why`.
    static bool check(const MaterialParameter& store, const new_template::ElasticState& elastic,
                      const new_template::YieldFunction& yield, const new_template::PlasticFlow& flow,
                      const new_template::ScalarEvolution* const* scalarLaws,
                      const new_template::TensorEvolution* const* tensorLaws, int method, int subincrements,
                      int maxIterations, double tolerance1, double tolerance2, std::ostream& why);

    void Print(std::ostream& s, int flag = 0) override;
    double getRho() const override;

    int setTrialStrain(const Vector& strain) override;
    int setTrialStrain(const Vector& strain, const Vector& rate) override;
    int setTrialStrainIncr(const Vector& increment) override;
    int setTrialStrainIncr(const Vector& increment, const Vector& rate) override;
    const Matrix& getTangent() override;
    const Vector& getStress() override;
    const Vector& getStrain() override;

    int setTrialStrain(const ZQtensor& strain) override;
    int setTrialStrain(const ZQtensor& strain, const ZQtensor& rate) override;
    int setTrialStrainIncr(const ZQtensor& increment) override;
    int setTrialStrainIncr(const ZQtensor& increment, const ZQtensor& rate) override;
    const ZQtensor& getTangentTensor() override;
    const stresstensor& getStressTensor() override;
    const straintensor& getStrainTensor() override;
    const straintensor& getPlasticStrainTensor() override;

    int commitState() override;
    int revertToLastCommit() override;
    // Back to the material as built (the start): the elastic state's stress
    // and strain, no plastic strain, the internal variables and the tensor
    // laws' states it was made with, the elastic tangent there. A material
    // read from a record written before the record kept the start knows
    // none: its internal variables stay as they are.
    int revertToStart() override;
    // Whether the material knows the start revertToStart goes back to.
    bool knowsStart() const { return start_ != nullptr; }
    // A copy of the internal variables as they are, from the elastic
    // state's stress and strain.
    NDMaterial* getCopy() override;
    NDMaterial* getCopy(const char* type) override;
    const char* getType() const override { return "ThreeDimensional"; }

    void record(RecordIO& r);

    // The integrated state on the engine's tensors.
    const Tensor2& trialStress() const { return trialStress_; }
    const Tensor2& trialStrain() const { return trialStrain_; }
    const Tensor2& trialPlasticStrain() const { return trialPlastic_; }
    const Tensor4& tangent() const { return stiffness_; }
    const MaterialParameter& store() const { return *store_; }
    const elastoplastic::IntegrationReport& report() const { return report_; }
    int method() const { return method_; }
    int subincrements() const { return subincrements_; }

    // Integrates a total strain (the engine's tensor form).
    int setTrialStrainTensor(const Tensor2& strain);

    // Conversions between the tensors of the older library (3 x 3 and
    // 3 x 3 x 3 x 3) and the dense six-component forms, in which a dot
    // product is the double contraction of the tensors and a matrix times a
    // vector is C contracted with T on its last two indices. Position a of
    // the six stands for the index pair (1,1), (2,2), (3,3), (1,2), (2,3),
    // (1,3) with the weight w_a = 1, 1, 1, sqrt(2), sqrt(2), sqrt(2):
    //   v(a) = w_a T(pair a),   M(a, b) = w_a w_b C(pair a, pair b).
    // Towards the dense forms only the components of the pairs as listed
    // are read (C(1,2,1,2), never C(2,1,1,2)); back, every component is
    // written (T(i,j) = T(j,i), and all four index orders of a fourth-order
    // entry). Each returns 0, or 1 after a line on standard output naming
    // the check that failed, the output then left as it was. They touch no
    // state of a material.
    //   Tensor2MatrixSysR4  C of rank 4, M exactly 6 x 6
    //   Tensor2VectorSysR2  T of rank 2, v of exactly 6 entries
    //   Matrix2TensorSysR4  C of rank 4, M at least 6 x 6 (its leading 6 x 6
    //                       block is read)
    //   Vector2TensorSysR2  T of rank 2, v of at least 6 entries, read from
    //                       position shift on (a position outside v gives the
    //                       range message of Vector and a zero entry)
    //   Stiffness2Compliance the inverse of a stiffness D on symmetric tensors
    //                       through its 6 x 6 matrix (LAPACK's LU inverse); the
    //                       sum of the statuses, positive for a singular D, whose
    //                       C is left as it was
    // The tensors must also have dimension 3.
    // Nothing in the material calls them: its integrations, the implicit
    // ones (methods 1 and 2) included, run on the return-mapping engine,
    // whose stresses and strains are nine-component vectors and whose
    // stiffnesses are 9 x 9 matrices (elastoplastic/SmallTensors.h: every
    // component of the 3 x 3 and 3 x 3 x 3 x 3 tensors, without weights).
    // They stay for the callers of the older interface.
    static int Tensor2MatrixSysR4(const ZQtensor& C, Matrix& M);
    static int Tensor2VectorSysR2(const ZQtensor& T, Vector& v);
    static int Matrix2TensorSysR4(const Matrix& M, ZQtensor& C);
    static int Vector2TensorSysR2(const Vector& v, ZQtensor& T, int shift = 0);
    static int Stiffness2Compliance(const ZQtensor& D, ZQtensor& C);

    // The tangent in the six-entry form of getTangent, as a ZQmatrix.
    const ZQmatrix& getTangentZQmatrix();
    // Zero tensors kept for callers of the older interface: no operation
    // writes them (the crossing of the last update is in report()).
    const stresstensor& getPredictorStressTensor() const { return zeroStress_; }
    const stresstensor& getintersection_stress() const { return zeroStress_; }
    const straintensor& getintersection_strain() const { return zeroStrain_; }
    // Work bookkeeping on standard output: the work density of the trial
    // state since the previous call (mean stress times strain increment,
    // trapezoidal) added to a running total, which is returned. The total
    // restarts at zero when x equals the trial strain's 11 entry.
    double getEnergy(double x);
    // Sets the total to zero (and says so); returns 0.
    double resetEnergy();

private:
    int integrate(const Tensor2& depsilon);
    template <int NQ>
    int integrateWith(const Tensor2& depsilon);
    void applySettings();
    void noteExplicitStep(const Tensor2& depsilon) const;
    // "sanisand2008 material 3": the statement's type and the number, which
    // the material's messages begin with.
    std::string statementName() const;

    std::unique_ptr<MaterialParameter> store_;
    std::unique_ptr<new_template::ElasticState> elastic_;
    std::unique_ptr<new_template::YieldFunction> yield_;
    std::unique_ptr<new_template::PlasticFlow> flow_;
    std::vector<std::unique_ptr<new_template::ScalarEvolution>> scalarLaws_;
    std::vector<std::unique_ptr<new_template::TensorEvolution>> tensorLaws_;
    int method_ = 0, subincrements_ = 1, maxIterations_ = 40;
    double tolerance1_ = 1e-7, tolerance2_ = 1e-7;

    Tensor2 trialStress_, trialStrain_, trialPlastic_;
    Tensor2 commitStress_, commitStrain_, commitPlastic_;
    Tensor4 stiffness_;
    // The tangent of the last commit, which a revert gives back (a failed
    // step's trial tangent is not left for the next one).
    Tensor4 committedStiffness_;
    IntegrationSettings settings_;
    elastoplastic::ReturnMappingPolicy policy_;
    // Whether a failed step from the committed state has said why.
    bool explained_ = false;
    elastoplastic::IntegrationReport report_;

    // The start: the store of internal variables and the states of the
    // tensor laws as the material was built, held in common by its copies
    // (null for a material read from a record that kept none).
    struct Start {
        MaterialParameter store;
        std::vector<std::vector<double>> lawStates;
    };
    std::shared_ptr<const Start> start_;
    // Keeps the present store and laws' states as the start.
    void keepStart();
    // The elastic state's stress and strain, no plastic strain, the present
    // internal variables committed, the elastic tangent there.
    void toElasticStart();

    // Work bookkeeping of getEnergy: the state of the previous call.
    Tensor2 prevEnergyStress_, prevEnergyStrain_;
    double totalEnergy_ = 0.0;

    // Results of the Vector/Matrix and tensor interfaces, per material.
    Vector sigma_{6}, epsilon_{6};
    Matrix D_{6, 6};
    stresstensor stressT_{0.0};
    straintensor strainT_{0.0}, plasticT_{0.0};
    ZQtensor tangentT_{4, def_dim_4, 0.0};
    ZQmatrix tangentM_{6, 6, 0.0};
    stresstensor zeroStress_{0.0};
    straintensor zeroStrain_{0.0};
};

#endif
