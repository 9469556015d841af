// The records of the classes that no statement builds, made as the record
// fixtures hold them: each object built and taken through a few committed
// steps where it has a state.
#include "RecordMakers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <filesystem>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>
#include "domain/BeamLoads.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/Element.h"
#include "domain/ElementalLoad.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/Serialization_Channel.h"
#include "domain/TimeSeries.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/PathTimeSeries.h"
#include "domain/patterns/TimeSeriesIntegrator.h"
#include "elements/bricks/EightNodeBrickST.h"
#include "materials/cosserat/Cosserat3DMaterial.h"
#include "materials/elastoplastic/DruckerPragerModels.h"
#include "materials/elastoplastic/PisanoLT.h"
#include "materials/elastoplastic/RoundedMohrCoulombModel.h"
#include "materials/elastoplastic/Sanisand2004Model.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"
#include "materials/elastoplastic/vonMisesPPLT.h"
#include "materials/nd/ElasticIsotropic3D.h"
#include "materials/nd/ElasticIsotropic3DST.h"
#include "materials/nd/NDMaterial.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/NDMaterialST.h"
#include "materials/nd/NonlinearIsotropic3DLT.h"
#include "materials/new_template/Builders.h"
#include "materials/new_template/MaterialParameter.h"
#include "materials/new_template/NewTemplate3Dep.h"
#include "materials/new_template/SoilComponents.h"
#include "materials/new_template/VonMisesComponents.h"
#include "materials/sections/Bidirectional.h"
#include "materials/sections/ElasticPlateSection.h"
#include "materials/sections/ElasticShearSection3d.h"
#include "materials/sections/Fiber.h"
#include "materials/sections/GenericSection1d.h"
#include "materials/sections/SectionAggregator.h"
#include "materials/sections/SectionForceDeformation.h"
#include "materials/sections/UniaxialFiber3d.h"
#include "materials/uniaxial/CableMaterial.h"
#include "materials/uniaxial/ENTMaterial.h"
#include "materials/uniaxial/EPPGapMaterial.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/ElasticPPMaterial.h"
#include "materials/uniaxial/HardeningMaterial.h"
#include "materials/uniaxial/HystereticMaterial.h"
#include "materials/uniaxial/MinMaxMaterial.h"
#include "materials/uniaxial/ParallelMaterial.h"
#include "materials/uniaxial/PathIndependentMaterial.h"
#include "materials/uniaxial/SeriesMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/ViscousMaterial.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"
#include "tensors/ltensor/Marray/Marray.h"
#include "transformations/BeamIntegration.h"
#include "transformations/BeamIntegrationRules.h"
#include "transformations/CrdTransf.h"
#include "transformations/SmallDispCrdTransf3d.h"
#include <stdexcept>

namespace restart_fixtures {

namespace {

// Stops the making of a record that cannot be made as it should.
void require(bool holds, const std::string& what) {
    // The reason goes into the middle of the message, so callers pass a phrase that reads before
    // "failed", such as "a strain of class 32". The phrase is built on each call, even when the
    // condition holds.
    if (!holds) throw std::runtime_error("the record cannot be made: " + what + " failed");
}


// A uniaxial material taken through tension past yield, back into
// compression and part way back, each step committed.
std::unique_ptr<MovableObject> strained(std::unique_ptr<UniaxialMaterial> material) {
    // The steps differ in size and sign: from 0 up to 0.004, then 0.006 down to -0.002, then
    // 0.0025 up again. A perfectly plastic material of 200e9 with yield strain 0.002 is held at
    // 400 MPa at 0.004 with a plastic strain of 0.002, yields back to a plastic strain of 0 at
    // -0.002 and ends at 0.0005 with 100 MPa. The order of the strains is part of what the record
    // holds.
    for (double strain : {0.001, 0.004, -0.002, 0.0005}) {
        // The second argument is the strain rate, kept at 0.1 even where the strain falls. A rate
        // of zero would leave ViscousMaterial without stress.
        material->setTrialStrain(strain, 0.1);
        // Without the commit the next trial would start from the old committed state, and the
        // history of the earlier strains would be lost.
        material->commitState();
    }
    return material;
}

// These settings serve the materials that iterate their stress to convergence, hence the two
// tolerances and the cap on the iterations. Fields not set here stay as IntegrationSettings
// constructs them.
IntegrationSettings backwardEuler() {
    IntegrationSettings s;
    s.method = 2;
    s.f_relative_tol = 1e-8;
    s.stress_relative_tol = 1e-8;
    s.n_max_iterations = 100;
    return s;
}

// No tolerance is set, for an explicit rule steps forward without iterating to convergence.
IntegrationSettings forwardEulerSubincrements() {
    IntegrationSettings s;
    s.method = 4;
    s.n_max_iterations = 20;
    return s;
}

// A 3-D material pressed and sheared in three committed increments.
std::unique_ptr<MovableObject> strained(std::unique_ptr<NDMaterialLT> material) {
    // The tensor starts at zero, so the two shear pairs not written below stay zero. Compression
    // is negative: each increment changes the volume by -1e-4 - 1e-4 - 4e-4 = -6e-4.
    DTensor2 increment(3, 3, 0.0);
    increment(0, 0) = -1e-4;
    increment(1, 1) = -1e-4;
    increment(2, 2) = -4e-4;
    // The tensor stores all nine components, so both halves of the shear pair are written to keep
    // it symmetric.
    increment(0, 2) = increment(2, 0) = 2e-4;
    // The same increment is added each time, and the commit makes it count. After three steps the
    // normal strains are -3e-4, -3e-4 and -1.2e-3 and the tensor shear is 6e-4.
    for (int step = 0; step < 3; ++step) {
        // A material that cannot integrate the increment stops the record with its class tag in
        // the message, so that a half-strained state is never written.
        require(material->setTrialStrainIncr(increment) == 0, "a strain increment of class " + std::to_string(material->getClassTag()));
        material->commitState();
    }
    return material;
}


// A 3-D material on the indexed tensors, pressed and sheared the same way.
std::unique_ptr<MovableObject> strained(std::unique_ptr<NDMaterial> material) {
    // Entries 3 and 5 are never assigned and count on the vector starting at zero.
    Vector strain(6);
    // This interface takes the total strain and not an increment, so each step scales the first
    // one. The count starts at 1 because a factor of 0 would spend a step on no strain.
    for (int step = 1; step <= 3; ++step) {
        strain(0) = strain(1) = -1e-4 * step;
        strain(2) = -4e-4 * step;
        // This entry is an engineering shear strain, twice the tensor component: 4e-4 a step here
        // stands for the 2e-4 that the tensor overload writes. At step 3 it is 1.2e-3.
        strain(4) = 4e-4 * step;
        require(material->setTrialStrain(strain) == 0, "a strain of class " + std::to_string(material->getClassTag()));
        material->commitState();
    }
    return material;
}

// A section bent, stretched and twisted (as far as its order goes) in three
// committed steps.
std::unique_ptr<MovableObject> strained(std::unique_ptr<SectionForceDeformation> section) {
    // The vector is sized from the section itself, so one function serves sections of every order.
    // A wrong size would not match what setTrialSectionDeformation expects.
    Vector deformation(section->getOrder());
    for (int step = 1; step <= 3; ++step) {
        // Neighbouring entries differ in sign and size, so no two adjacent components carry the
        // same deformation. For a section of order 2 the last step gives 3e-3 and -1.5e-3.
        for (int i = 0; i < deformation.size(); ++i) deformation(i) = 1e-3 * step * (i % 2 == 0 ? 1.0 : -0.5);
        require(section->setTrialSectionDeformation(deformation) == 0, "a deformation of section class " + std::to_string(section->getClassTag()));
        section->commitState();
    }
    return section;
}

// Lets a vector be written in place as an argument, entries in the order given. An empty list
// gives a vector of size zero.
Vector vectorOf(std::initializer_list<double> values) {
    Vector v(static_cast<int>(values.size()));
    int i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

// The same for whole numbers: node and element numbers or section codes, whose order matters to
// the class that takes them.
ID idOf(std::initializer_list<int> values) {
    ID id(static_cast<int>(values.size()));
    int i = 0;
    for (int x : values) id(i++) = x;
    return id;
}


}  // namespace

// The process's integration settings while a record is written and while it
// is read back: a material's record carries them, but reading a record
// leaves the settings of the reading process as they are. SANISAND 2004
// integrates only explicitly.
const IntegrationSettings& settingsFor(const KindTag& kt) {
    // Both settings are made once, on the first call that needs them, and live until the process
    // ends, so the returned reference may be kept. The choice depends on the tag alone, so writing
    // and reading a record get the same settings.
    static const IntegrationSettings implicit = backwardEuler();
    static const IntegrationSettings explicitSteps = forwardEulerSubincrements();
    // Kind and number must both match. The assembled "sanisand2004" record has the tag ND 32 and
    // so gets the implicit settings here; its own scheme comes in the Settings given to its
    // builder.
    return kt == KindTag{"NDLT", 5011} ? explicitSteps : implicit;
}

// Builds the table without making a single object: each row holds a function that makes a fresh
// one whenever it is called. Rows with the same kind and number need different variants, or their
// records would go to the same file. A maker returns a raw pointer that the helper around it takes
// over at once.
std::vector<WrittenRecord> writtenRecords() {
    // Naming the base class in the unique_ptr picks the overload of strained, and so the strain
    // history that the object goes through.
    auto uniaxial = [](int tag, auto make) {
        return WrittenRecord{{"MAT", tag}, [make] { return strained(std::unique_ptr<UniaxialMaterial>(make())); }};
    };
    // Materials under this kind take the tensor overload, by increments, and are integrated with
    // the process's settings, which settingsFor gives.
    auto nd = [](int tag, auto make) {
        return WrittenRecord{{"NDLT", tag}, [make] { return strained(std::unique_ptr<NDMaterialLT>(make())); }};
    };
    // For objects without a strain history to go through: the object is recorded just as its maker
    // returns it, so a maker that wants a state must bring it about itself.
    auto as = [](const char* kind, int tag, auto make) {
        return WrittenRecord{{kind, tag}, [make] { return std::unique_ptr<MovableObject>(make()); }};
    };
    // The component-assembled template material in several assemblies, so
    // that its record holds every component class.
    auto assembled = [](const char* variant, auto build) {
        // Every assembly has the same class tag, so the variant alone tells the files apart:
        // records/ND_32_camClay.rec beside records/ND_32_vonMisesKH.rec.
        return WrittenRecord{{"ND", 32},
                             [build] {
                                 // The builders report a refusal by returning null and writing the
                                 // reason here; require turns that into the text of the exception.
                                 std::ostringstream why;
                                 new_template::Settings explicitSteps;
                                 // The number of subincrements is the one setting changed; the
                                 // method and the tolerances keep the defaults of Settings. They
                                 // reach the material through its builder and not through the
                                 // process's settings.
                                 explicitSteps.subincrements = 20;
                                 NDMaterial* material = build(explicitSteps, why);
                                 // This must come before the straining, which uses the pointer
                                 // without testing it.
                                 require(material != nullptr, why.str());
                                 return strained(std::unique_ptr<NDMaterial>(material));
                             },
                             variant};
    };
    // The deformation history adapts to the order of the section that the maker returns.
    auto section = [](int tag, auto make) {
        return WrittenRecord{{"SEC", tag},
                             [make] { return strained(std::unique_ptr<SectionForceDeformation>(make())); }};
    };
    // The vector is filled by copying the rows out of the list, so whatever a maker captures must
    // be copyable.
    return {
        uniaxial(2, [] { return new ElasticPPMaterial(1, 200e9, 0.002); }),
        uniaxial(3,
                 [] {
                     // The parts are locals that end with this function while the material made
                     // from them lives on, so the row depends on create keeping copies and not
                     // these addresses. The same holds for the parts of the other compound
                     // materials and sections below.
                     ElasticPPMaterial a(1, 200e9, 0.002);
                     ElasticMaterial b(2, 50e9, 0.0);
                     UniaxialMaterial* parts[] = {&a, &b};
                     // create returns an owning pointer; release gives up that ownership so that
                     // the helper can take it. Calling get instead would leave the helper with a
                     // destroyed object.
                     return ParallelMaterial::create(3, 2, parts).release();
                 }),
        uniaxial(6, [] { return new HardeningMaterial(1, 200e9, 250e6, 2e9, 1e9, 0.0); }),
        uniaxial(7, [] { return new HystereticMaterial(1, 250e6, 0.00125, 300e6, 0.01, -250e6, -0.00125, -300e6,
                                                       -0.01, 0.8, 0.2, 0.0, 0.0, 0.0); }),
        uniaxial(8, [] { return new EPPGapMaterial(1, 200e9, 250e6, 0.0005, 0.01, 1); }),
        uniaxial(9, [] { return new ViscousMaterial(1, 1e6, 0.5); }),
        uniaxial(11,
                 [] {
                     // The steel yields at 250e6 / 200e9 = 0.00125, so the second strain, 0.004,
                     // lies well past it.
                     Steel01 steel(2, 250e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
                     return PathIndependentMaterial::create(1, steel).release();
                 }),
        uniaxial(12,
                 [] {
                     // In series the stiffness is 200e9 * 100e9 / 300e9 = 66.7e9, so the largest
                     // strain of 0.004 brings about 267 MPa, under the 400 MPa at which the first
                     // part yields. What this record shows is how the parts share the strain.
                     ElasticPPMaterial a(1, 200e9, 0.002);
                     ElasticMaterial b(2, 100e9, 0.0);
                     UniaxialMaterial* parts[] = {&a, &b};
                     return SeriesMaterial::create(3, 2, parts, 20, 1e-10).release();
                 }),
        uniaxial(13, [] { return new CableMaterial(1, 100e6, 200e9, 78.5, 10.0); }),
        uniaxial(14, [] { return new ENTMaterial(1, 200e9); }),
        uniaxial(16,
                 [] {
                     // The upper limit 0.003 lies below the largest strain applied, 0.004, and the
                     // lower limit -0.01 is far from the lowest, -0.002. The history thus crosses
                     // the upper limit only.
                     ElasticMaterial elastic(2, 200e9, 0.0);
                     return MinMaxMaterial::create(1, elastic, -0.01, 0.003).release();
                 }),
        nd(5001, [] { return new DruckerPragerLinearHardening(1, 0.5, 1e6, 1e6, 100e6, 0.3, 2000, 50e3); }),
        nd(5002, [] { return new VonMisesLinearHardening(1, 20e3, 1e6, 1e6, 100e6, 0.3, 2000); }),
        nd(5003, [] { return new DruckerPragerVonMisesLinearHardening(1, 0.5, 1e6, 1e6, 100e6, 0.3, 2000, 50e3); }),
        nd(5004, [] { return new DruckerPragerArmstrongFrederickLE(1, 0.5, 10e6, 100, 0, 100e6, 0.3, 2000, 100e3); }),
        nd(5005, [] { return new DruckerPragerNonAssociateLinearHardening(1, 0.5, 1e6, 1e6, 100e6, 0.3, 2000, 50e3, 1, 0.6); }),
        nd(5006,
           [] {
               return new DruckerPragerNonAssociateArmstrongFrederick(1, 0.5, 10e6, 100, 0, 100e6, 0.3, 2000, 100e3, 1,
                                                                      0.6);
           }),
        nd(5007, [] { return new VonMisesArmstrongFrederick(1, 20e3, 10e6, 100, 0, 100e6, 0.3, 2000); }),
        nd(5009, [] { return new RoundedMohrCoulomb(1, 2000, 100e6, 0.3, 0, 50e3, -10e3, 0.7, 1e6, 0.8, 100e3); }),
        nd(5010,
           [] {
               return new DruckerPragerArmstrongFrederickNE(1, 0.5, 10e6, 100, 0, 1000, 100e3, 0.5, -10e3, 0.3, 2000,
                                                            100e3);
           }),
        nd(5011,
           [] {
               // The ninth argument is the tenth, 1.25, times 0.712, which gives 0.89. The
               // assembled "sanisand2004" row takes 1.25 and 0.712 as two separate constants, so
               // the two rows cannot be filled from one list by position.
               return new sanisand2004(1, 2000, 100e3, 125, 101e3, 0.05, 7.05, 0.968, 1.25 * 0.712, 1.25, 0.934,
                                       0.019, 0.7, 1.1, 0.704, 600, 4, 3.5, 0.01, 0.8);
           }),
        nd(4001, [] { return new vonMisesPPLT(1, 100e6, 0.3, 20e3, 2000, 50e3, 50, 1e-10, 1e-8); }),
        nd(4002, [] { return new PisanoLT(1, 50e6, 0.25, 1.25, 0.9, 0.6, 2, 1.5, 1900, 100e3, 0.0); }),
        nd(4005,
           [] {
               // The braces set all constants to zero, so those not assigned below, such as c[2],
               // c[4] to c[8] and c[10], are passed as zero.
               NonlinearIsotropic3DLT::Constants c{};
               c[0] = 2000;   // mass density
               c[1] = 500;    // KE
               c[3] = 0.5;    // n
               c[9] = 300;    // KB
               c[11] = 101e3; // pa
               return new NonlinearIsotropic3DLT(1, c);
           }),
        assembled("vonMisesAF",
                  [](const new_template::Settings& st, std::ostream& why) {
                      return new_template::vonMisesAF(1, 2000, 100e6, 0.3, 20e3, 10e6, 100, 0, st, why);
                  }),
        assembled("vonMisesKH",
                  [](const new_template::Settings& st, std::ostream& why) {
                      return new_template::vonMisesKH(1, 2000, 100e6, 0.3, 20e3, 1e6, 0, st, why);
                  }),
        assembled("druckerPragerIH",
                  [](const new_template::Settings& st, std::ostream& why) {
                      return new_template::druckerPragerIH(1, 2000, 100e6, 0.3, 1.0, 1e6, 100e3, st, why);
                  }),
        assembled("camClay",
                  [](const new_template::Settings& st, std::ostream& why) {
                      return new_template::camClay(1, 1800, 0.8, 1.0, 0.2, 0.04, 0.3, 1e3, 200e3, 100e3, st, why);
                  }),
        assembled("sanisand2004",
                  [](const new_template::Settings& st, std::ostream& why) {
                      // The size is written out, so a value too many does not compile, but a value
                      // too few would leave the last constant at zero without a word.
                      const double c[19] = {2000,  0.8,   125,  0.05,  101.325e3, 0.01, 1.25, 0.712, 0.019, 0.7,
                                            0.934, 0.01,  7.05, 0.968, 1.1,       0.704, 3.5, 4,     600};
                      return new_template::sanisand2004(1, c, 100e3, st, why);
                  }),
        assembled("sanisand2008",
                  [](const new_template::Settings& st, std::ostream& why) {
                      // The values do not follow the order of the 2004 list: this one ends in 600,
                      // 4 and that one in 4, 600. Constants cannot be carried over by position.
                      const double c[23] = {2000, 0.8,   125,  150,   101.325e3, 0.01,  1.24, 0.712,
                                            0.019, 0.7,  0.934, 0.01, 7.05,      0.968, 1.1,  0.704,
                                            3.5,  5.5e6, 0.5,  0.1,   2,         600,   4};
                      return new_template::sanisand2008(1, c, 10e6, 100e3, st, why);
                  }),
        // No builder takes the pressure-dependent elasticity: a Drucker-Prager
        // cone with isotropic hardening on it, assembled by hand.
        assembled("pressureDependentDruckerPrager",
                  [](const new_template::Settings& st, std::ostream& why) -> NewTemplate3Dep* {
                      using namespace new_template;
                      // The parts below refer to these constants by position counted from 1:
                      // elastic takes 2 to 6, E0 to kCut, and law takes 7, H.
                      const double c[] = {2000, 100e6, 0.3, 0.5, 100e3, 0.01, 1e6};  // rho E0 nu m pRef kCut H
                      const double M = 1.0;
                      // The counts must fit the arrays: seven constants, one scalar internal
                      // variable starting at M, and no tensor variable, which is why the tensor
                      // arguments are null here and below.
                      const MaterialParameter store(c, 7, &M, 1, nullptr, 0);
                      // The material starts under an even compression of 100e3, negative by the
                      // sign rule used here. This equals pRef, so the pressure ratio starts at 1
                      // and the stiffness at E0 = 100e6.
                      const PressureDependent_Elastic elastic(2, 3, 4, 5, 6, (-100e3) * new_template::delta());
                      const DP_YF yield(1, 1, -1, 0);
                      const DP_PF flow(1, 1, -1, 0);
                      const Linear_Eeq law(7);
                      // One law for the one scalar variable; the number of entries must follow the
                      // count given to store.
                      const new_template::ScalarEvolution* laws[] = {&law};
                      // The parts are checked before the material is built. A refusal leaves its
                      // reason in why, and the null returned makes the enclosing helper throw it.
                      // The check and the constructor must be given the same arguments.
                      if (!NewTemplate3Dep::check(store, elastic, yield, flow, laws, nullptr, st.method,
                                                  st.subincrements, st.maxIterations, st.tolerance1, st.tolerance2,
                                                  why))
                          return nullptr;
                      return new NewTemplate3Dep(1, store, elastic, yield, flow, laws, nullptr, st.method,
                                                 st.subincrements, st.maxIterations, st.tolerance1, st.tolerance2);
                  }),
        as("NDST", 69991, [] { return new ElasticIsotropic3DST(1, 100e6, 0.3, 2000); }),
        as("ELE", 128,
           [] {
               // The node numbers are all different and out of numeric order, so a record that
               // lost their order could not read back alike. The element is in no Domain and is
               // recorded unstrained.
               ElasticIsotropic3DST material(1, 100e6, 0.3, 2000);
               return new EightNodeBrickOrderTwoST(7, {8, 7, 5, 6, 4, 3, 1, 2}, &material);
           }),
        WrittenRecord{{"ND", 16},
                      [] { return strained(std::unique_ptr<NDMaterial>(new ElasticIsotropic3D(1, 100e6, 0.3, 2000))); }},
        section(5,
                [] {
                    // The section has a single component, so its last axial deformation is 3e-3,
                    // past the steel's yield strain of 0.002.
                    ElasticPPMaterial steel(2, 200e9, 0.002);
                    return GenericSection1d::create(1, steel, SectionCode::P).release();
                }),
        section(7,
                [] {
                    // Parts and codes go together by position: axial with P, bending with MZ. At
                    // the last step axial is at 3e-3, past its yield strain, and bending at
                    // -1.5e-3, a moment of -1.5e-3 * 5e6 = -7500.
                    ElasticPPMaterial axial(2, 200e9, 0.002);
                    ElasticMaterial bending(3, 5e6, 0.0);
                    UniaxialMaterial* parts[] = {&axial, &bending};
                    return SectionAggregator::create(1, 2, parts, idOf({SectionCode::P, SectionCode::MZ})).release();
                }),
        section(13, [] { return new ElasticPlateSection(1, 30e9, 0.2, 0.1); }),
        section(16, [] { return new Bidirectional(1, 200e9, 250e6, 1e9, 1e9); }),
        section(19, [] { return new ElasticShearSection3d(1, 200e9, 0.01, 8e-5, 2e-5, 80e9, 3e-5, 0.833); }),
        as("FIBER", 2,
           [] {
               ElasticPPMaterial steel(2, 200e9, 0.002);
               // The helper used for this row neither strains nor commits, so the fibre is taken
               // through its one committed step here, before it is handed over.
               auto* fibre = new UniaxialFiber3d(1, steel, 1e-3, vectorOf({0.1, -0.2}));
               fibre->setTrialFiberStrain(vectorOf({0.003, 0.01, -0.02}));
               fibre->commitState();
               return fibre;
           }),
        as("TSERIES", 3, [] { return new PathTimeSeries(vectorOf({0, 1, 1.5, 2}), vectorOf({0, 0.1, 0.2, 1}), 2.5); }),
        as("TSERIES", 5, [] { return new ConstantSeries(2.5); }),
        as("LOAD", 50000, [] { return new Beam3dUniformLoad(1, -2e3, 1e3, 0.5e3, idOf({3, 4})); }),
        as("LOAD", 60000, [] { return new Beam3dPointLoad(2, -5e3, 2e3, 0.25, idOf({3}), 1e3); }),
        as("LOAD", 90000,
           [] {
               // The eight surface values all differ, so any two that changed places in the record
               // would show.
               return new BrickSurfaceLoad_from_Contact_Pore_Pressure(3, idOf({1}), 5, 6, 7, 8, 11, 12, 13, 14);
           }),
        as("CRDTR", 5, [] { return new PDeltaCrdTransf3d(1, vectorOf({0, 0, 1})); }),
        as("BEAM_INTEGRATION", 2, [] { return new LegendreBeamIntegration(); }),
        as("BEAM_INTEGRATION", 3, [] { return new RadauBeamIntegration(); }),
        as("BEAM_INTEGRATION", 4, [] { return new NewtonCotesBeamIntegration(); }),
    };
}

}  // namespace restart_fixtures
