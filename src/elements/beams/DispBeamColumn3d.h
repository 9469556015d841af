#ifndef VESK_ELEMENTS_BEAMS_DISPBEAMCOLUMN3D_H
#define VESK_ELEMENTS_BEAMS_DISPBEAMCOLUMN3D_H

#include <array>
#include <iosfwd>
#include <memory>
#include <vector>

#include "domain/FibreOutputElement.h"
#include "elements/beams/SixDofBeam.h"
#include "materials/sections/SectionForceDeformation.h"
#include "transformations/BeamIntegration.h"
#include "transformations/CrdTransf.h"

// The displacement-based three-dimensional beam-column: one section at each
// point of a beam integration rule, on any coordinate transformation. The
// six basic deformations v (elongation, end rotations about local z, end
// rotations about local y, twist) are interpolated with a constant axial
// strain and rate of twist and a linear curvature in each bending plane; at
// the location xi (0 at end I, 1 at end J) a section answers, by the codes
// of its responses,
//     axial force   e = v0 / L
//     moment about z  e = ((6 xi - 4) v1 + (6 xi - 2) v2) / L
//     moment about y  e = ((6 xi - 4) v3 + (6 xi - 2) v4) / L
//     torque        e = v5 / L
// (shear responses get no deformation and give nothing), and the element
// sums q = sum w b^T s and kb = sum w b^T ks b / L with the rule's weights.
// The transformation turns q and kb into end forces and a tangent.
//
// Member loads (uniform and point loads in local axes, self weight) give
// fixed-end forces; the mass is lumped (rho A L / 2 on each translation) or
// consistent, from the first section's area and moments of inertia.
//
// Outputs: the 12 end forces (axial, shear y, shear z, torque, moment y,
// moment z at end I, then at end J), energies (12 values each, the last two
// zero), and, on fibre sections, each section's fibre strains and stresses.
class DispBeamColumn3d : public SixDofBeam, public FibreOutputElement {
public:
    static const int classTag;
    static constexpr int numberOfOutputs = 12;
    static constexpr int energyOutputs = 12;
    static constexpr int maxSections = 20;
    // The largest section order the element's work area takes.
    static constexpr int maxSectionOrder = 33;

    // Copies every section, the rule and the transformation (the caller
    // keeps its own). A null or uncopyable section, rule or transformation,
    // or a count outside 1 to 20, leaves the element incomplete after the
    // message: isComplete() is false and it must not join a model.
    DispBeamColumn3d(int tag, int nodeI, int nodeJ, int numSections, SectionForceDeformation** sections,
                     BeamIntegration& rule, CrdTransf& transformation, double rho, int cMass);
    // For the object broker: no sections, transformation or rule.
    DispBeamColumn3d();
    ~DispBeamColumn3d() override;
    // A corotational or P-Delta transformation follows the displaced geometry.
    bool followsLargeDisplacements() const override;
    std::string stiffnessMissing() const override;
    // Its sections' answers together.
    MaterialYield materialYield() override {
        MaterialYield found = MaterialYield::cannot;
        for (int i = 0; i < numSections && found != MaterialYield::yielded; ++i)
            found |= theSections[i] ? theSections[i]->yieldState() : MaterialYield::unknown;
        return found;
    }

    bool isComplete() const { return complete; }
    // Finds the nodes (six DOFs each), initialises the transformation and
    // sets the sections to the nodes' displacements; -1 after the message
    // for a missing node, a node without six DOFs, an element of zero length
    // or a transformation that cannot be set up.
    int attachNodes(Domain* domain) override;

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    // Sets every section to the transformation's basic deformations; the
    // sum of the sections' failures, or the transformation's own failure.
    int update() override;

    // The tangent, initial tangent, mass and forces, formed into the
    // caller's storage.
    int formTangent(Matrix& K, ElementWork& work) override;
    int formInitialTangent(Matrix& K, ElementWork& work) override;
    // The basic stiffness (6 x 6) of the sections' initial tangents into kb.
    void initialBasicStiff(Matrix& kb);
    int formMass(Matrix& M, ElementWork& work) override;

    void zeroLoad() override;
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight; }
    // Q and the member loads.
    const Vector& getAppliedLoads() override;
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    int formResistingForce(Vector& P, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& P, ElementWork& work) override;

    const Matrix& getGaussCoordinates() override;
    const std::vector<float>& getElementOutput() override;
    const std::vector<float>& getEnergyDensityElementOutput() override;
    const std::vector<float>& getEnergyElementOutput() override;
    const std::vector<float>& getEnergyTotalOutput() override;
    void energiesWritten() override;
    int CheckMesh(std::ostream& checkFile) override;

    // The first section's area.
    double getCrossSectionArea();
    // Fibre queries, from the first section (a fibre section, class tag 11).
    bool check_if_beam_has_fiber() override;
    int getNumTotalFiberOutput() override;
    int getNumSection() override { return numSections; }
    std::vector<float> getFiberSectionOutput() override;
    std::vector<float> getFibersLocation() override;
    std::vector<float> getFibersCrossSectionArea() override;
    int getNumFiber() override;

    void record(RecordIO& r) override;
    void Print(std::ostream& s, int flag = 0) override;
    // Its transformation keeps the displacements its nodes carried when it
    // joined the model (and its restart record them).
    bool measuresFromActivation() const override { return false; }
    std::string getElementName() const override { return "DispBeamColumn3d"; }

    // Basic forces of the last resisting force or tangent.
    double basicForce(int i) const { return q[i]; }
    SectionForceDeformation* section(int i) { return theSections[i].get(); }

private:
    // Where the sections sit and what they weigh, from the rule.
    void locationsAndWeights(double (&xi)[maxSections], double (&wt)[maxSections]);
    // q from the sections' resultants (and kb from their tangents when kb
    // is not null, with initial tangents when asked), then q += q0.
    void sweepSections(Matrix* kb, bool initialTangents);
    bool active() const { return attached() && complete; }
    // The first section's moments of inertia and area, or zeros (once said).
    void massProperties(double& A, double& Iz, double& Iy, double& J);

    int numSections = 0;
    std::array<std::unique_ptr<SectionForceDeformation>, maxSections> theSections;
    std::unique_ptr<CrdTransf> crdTransf;
    std::unique_ptr<BeamIntegration> beamInt;
    bool complete = false;
    int cMass = 0;
    double q[6] = {};
    double q0[5] = {};  // basic fixed-end forces of member loads
    double p0[5] = {};  // end reactions of member loads
    // The sections' strain, plastic free and plastic dissipation energy
    // densities (weighted over the sections): their increments since the
    // element's previous written output and their running totals, both
    // summed when a step is committed, so that every step counts once
    // whatever the output frequency and however often the outputs are
    // asked for.
    double densitySinceOutput[3] = {};
    double densitySum[3] = {};
    double keDensityLast = 0.0;
    double dampingWorkStep = 0.0;         // of the current step, set by update
    double dampingWorkSinceOutput = 0.0;  // of the steps committed since the previous output
    double dampingWorkSum = 0.0;          // of the converged steps
    // The restart record carries the totals; an element read back from a
    // record of an earlier layout, which holds none, does not know them
    // (written NaN) until it is set back to its start.
    bool totalsKnown = true;
    // The sections' weighted energy-density increments of their last step.
    void readStepDensities(double (&step)[3]);
};

#endif
