#ifndef VESK_MATERIALS_SECTIONS_FIBERSECTIONGJ_H
#define VESK_MATERIALS_SECTIONS_FIBERSECTIONGJ_H

#include <string>
#include <utility>

#include "domain/RecordIO.h"
#include "materials/sections/FibreKernel.h"
#include "materials/sections/SectionForceDeformation.h"

// The three-dimensional beam section made of uniaxial fibres, with a
// linear elastic torsion uncoupled from the rest: resultants (axial force,
// moment about z, moment about y, torque GJ e3) and the 4x4 tangent whose
// axial-bending block is summed over the fibres about the centroid. The
// section keeps each fibre's y negated, its z and its area, and a private
// copy of its material. Resultants and tangents are written into storage of
// the section's own; the code list is a constant of the class.
//
// The fibre queries (strains and stresses, locations, areas, moments of
// inertia) are what the beam-columns hand to the result file.
class FiberSectionGJ : public Recorded<FiberSectionGJ, SectionForceDeformation> {
public:
    static const int classTag;

    // The section of the given fibres (a material copy refused ends the
    // program); the section command calls it with no fibres.
    FiberSectionGJ(int tag, int numFibers, Fiber** fibers, double GJ);
    // Empty, GJ 1.0, for the object broker.
    FiberSectionGJ();
    ~FiberSectionGJ() override;

    // Appends a fibre: its location, area and a copy of its material; the
    // centroid moves. -1, the section unchanged, when the fibre has no
    // uniaxial material or the material gives no copy.
    int addFiber(Fiber& fiber);

    int setTrialSectionDeformation(const Vector& deformation) override;
    const Vector& getSectionDeformation() override { return e; }
    const Vector& getStressResultant() override;
    const Matrix& getSectionTangent() override;
    // The initial stiffness; the stored tangent sums are left alone.
    const Matrix& getInitialTangent() override;
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    SectionForceDeformation* getCopy() override;
    const ID& getType() override;
    int getOrder() const override { return 4; }
    MaterialYield yieldState() override { return fibres.yieldState(); }

    double getSectionArea() override;
    // Area-weighted means of the fibres' increments, per unit volume (the
    // strain energy and the input work with the elastic torsion's, over the
    // area); 0 without fibres.
    double getSectionEnergyDensity_SE_Incr() override;
    double getSectionEnergyDensity_PF_Incr() override;
    double getSectionEnergyDensity_PD_Incr() override;
    double getSectionEnergyDensity_IW_Incr() override;

    double getCrossSectionArea() override { return fibres.totalArea(); }
    int getNumFibers() override { return fibres.size(); }
    int getNumOutput() override { return 2 * fibres.size(); }
    std::vector<float> getFiberOutput() override;
    std::vector<float> getFibersLocation() override;
    std::vector<float> getFibersCrossSectionArea() override;
    const Vector& getSectionMomentOfInertia() override;
    bool givesCrossSectionArea() const override { return true; }
    bool givesMomentsOfInertia() const override { return true; }
    bool givesEnergyIncrements() const override { return true; }

    double getTorsionalStiffness() const { return GJ; }
    // The first fibre of a material that holds less of the section's area
    // than the others (the bars in a concrete) and lies farther outside the
    // box of the fibres of the other materials than twice the box's largest
    // side, told as "fibre K (in the order added) of material # M at (y, z) =
    // ..."; empty when there is none. A bar typed in the wrong unit or sign
    // lies there; the steel of a composite section below its slab does not.
    std::string outlyingFibre() const;
    // Where its fibres give it no bending stiffness about an axis (one
    // fibre, or all on one line), what they are and that axis; empty where
    // they spread in y and in z, or where there are none.
    std::string missingBending() const { return fibres.missingBending(); }
    // True the first time it is asked: the commands that use the section
    // check its fibres once.
    bool firstUse() { return !std::exchange(used, true); }
    // Centroid (y, z) of the fibres.
    double getCentroidY() const { return fibres.centreY(); }
    double getCentroidZ() const { return fibres.centreZ(); }

    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r);

private:
    template <fibres::Sweep S>
    int sweep(double e0, double e1, double e2);
    template <class Increment>
    double energyDensity(double& kept, Increment increment);
    // The torsion's energy increment of the last commit, per unit volume.
    double torsionDensity();

    fibres::FibreSet<fibres::StoredY::Negated> fibres;
    fibres::Sums sums;
    Vector e{4};
    Vector resultant{4};
    Matrix tangent{4, 4};
    Matrix initialTangent{4, 4};
    double GJ = 1.0;
    bool used = false;
    double energyArea = 0.0;
    double SE = 0.0, PF = 0.0, PD = 0.0, IW = 0.0;
    // The committed rate of twist, and the torsion's strain energy per unit
    // length gained in the last commit; a record of an earlier layout holds
    // no twist, which the next trial gives then.
    double committedTwist = 0.0, torsionStep = 0.0;
    bool twistKnown = true;
    Vector inertia{3};
};

#endif
