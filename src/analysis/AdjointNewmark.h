#ifndef VESK_ANALYSIS_ADJOINTNEWMARK_H
#define VESK_ANALYSIS_ADJOINTNEWMARK_H

#include <vector>

#include "analysis/IncrementalIntegrator.h"
#include "domain/RecordIO.h"
#include "numerics/SparsePattern.h"
#include "numerics/Vector.h"

// The integrator of the backward (adjoint) sweep of the search for DRM
// forces: the same time steps as a forward Newmark run, swept from the last
// to the first, one linear solve per step. Given the misfit load of each step
// (setBdVector) it carries three pairs of adjoint vectors (lambda and its
// first and second time derivatives) from each step to the one before it;
// lambda at an equation after the step's solve is the derivative of the
// misfit objective with respect to a force at that equation during the step.
//
// The tangent of a step is the forward Newmark tangent c1 K + c2 C + c3 M. The
// global mass, damping and stiffness that the right-hand sides multiply are
// kept in the sparse pattern of the model's equations (built from the DOF
// graph at domainChanged), assembled from the elements' matrices and the
// nodes' own mass, damping and stiffness, as the forward tangent is; the
// products are formed sparsely.
//
// As a forward integrator it does nothing: newStep and update leave the
// domain alone.
class AdjointNewmark : public Recorded<AdjointNewmark, TransientIntegrator> {
public:
    static const int classTag;
    static constexpr const char* sendFailure = "WARNING AdjointNewmark::sendSelf() - could not send data\n";
    static constexpr const char* receiveFailure = "WARNING AdjointNewmark::receiveSelf() - could not receive data\n";

    AdjointNewmark();
    AdjointNewmark(double gamma, double beta, bool dispFlag);
    ~AdjointNewmark() override = default;

    // Record: a Vector of gamma, beta and the displacement flag.
    void record(RecordIO& r);

    // Sizes the adjoint vectors to the number of equations; kept (and not
    // cleared) while that number stays. The pattern of the global matrices is
    // rebuilt from the model's DOF graph.
    int domainChanged() override;
    int formEleTangent(FE_Element* theEle, AssemblyWork& work) override;
    int formNodTangent(DOF_Group* theDof, AssemblyWork& work) override;
    NodalTangentFactors nodalTangentFactors() const override { return {c3, c2, c1, true}; }
    void Print(std::ostream& s, int flag = 0) override;

    int newStep(double) override { return 0; }
    int updateLambda(const Vector& x) override;
    int updateLambdaT(const Vector& x) override;
    int updateDotDotLambdaT(const Vector& x) override;
    int revertToLastStep() override;
    int initialize() override;
    int formAdjointRHS(int) override;
    // Assembles the global mass into the system's matrix (the matrix of the
    // first adjoint step's solve) and keeps its copy.
    int formGlobalMass() override;
    int formGlobalDamp();
    int formGlobalStif();

    int lastStep(double dt) override;
    int middleStep(double dt) override;
    int firstStep(double dt) override;
    void setTargetDOFs(const std::vector<int>& nodeTags, const std::vector<int>& dofs) override;
    void setDRMNodes(const std::vector<int>& nodeTags) override { drmNodes = nodeTags; }
    // Puts b[k] at the equation of target entry k (node tag and DOF number
    // given by setTargetDOFs); constrained DOFs, DOF numbers outside the
    // node's DOFs and entries beyond the shorter list are passed over.
    // Equations no target reaches keep their value.
    void setBdVector(const std::vector<double>& b) override;
    int formAdjointRHSLastStep(double dt) override;
    int formAdjointRHSMiddleStep(double dt) override;
    int formAdjointRHSFirstStep(double dt) override;
    // The adjoint variable (or its second time derivative) at DOF d of the
    // group; 0 for a position outside the group's DOFs or a constrained DOF.
    double getDOFLambda(DOF_Group* group, int d) override;
    double getDOFLambdaDotDot(DOF_Group* group, int d) override;
    int reset() override;

    double getGamma() const { return gamma; }
    double getBeta() const { return beta; }
    bool getDispFlag() const { return dispFlag; }
    int size() const { return bdVector.size(); }
    const Vector& getLambda() const { return lambda; }
    const Vector& getLambdaDot() const { return lambdaDot; }
    const Vector& getLambdaDotDot() const { return lambdaDotDot; }
    const Vector& getBdVector() const { return bdVector; }
    const Vector& getAdjointRHS() const { return adjointRHS; }
    // y = M x, C x, K x with the kept copies.
    void multiplyMass(const Vector& x, Vector& y) const { multiply(massValues, x, y); }
    void multiplyDamp(const Vector& x, Vector& y) const { multiply(dampValues, x, y); }
    void multiplyStif(const Vector& x, Vector& y) const { multiply(stifValues, x, y); }

private:
    enum class Kind { Mass, Damp, Stif };
    // Assembles one global matrix into its copy (and, for the mass of the
    // first step's solve, into the system): 0, -1 without links, -3 when an
    // element's matrix could not be added to the system.
    int formGlobal(Kind kind, bool intoSystem);
    void multiply(const std::vector<double>& values, const Vector& x, Vector& y) const;
    // The coefficients shared by the three step kinds.
    void setCoefficients(double dt);
    // out = (f * M + g * C) x, using work.
    void combination(double f, double g, const Vector& x, Vector& out);
    // The equation of target entry k, -1 when it has none.
    int targetEquation(DOF_Group& group, int k) const;

    bool dispFlag = true;
    double gamma = 0.0, beta = 0.0;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, a4 = 0.0, a5 = 0.0, a6 = 0.0;
    Vector lambdaT, lambdaDotT, lambdaDotDotT;
    Vector lambda, lambdaDot, lambdaDotDot;
    std::vector<int> targetNodes, targetDOFs;
    std::vector<int> drmNodes;
    Vector bdVector, adjointRHS;
    bool sized = false;
    SparsePattern pattern;
    std::vector<double> massValues, dampValues, stifValues;
    bool dampFormed = false, stifFormed = false;
    Vector work, work2;  // scratch of the products
};

#endif
