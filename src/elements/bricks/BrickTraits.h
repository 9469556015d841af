#ifndef VESK_ELEMENTS_BRICKS_BRICKTRAITS_H
#define VESK_ELEMENTS_BRICKS_BRICKTRAITS_H

#include "elements/bricks/BrickFormulations.h"
#include "elements/bricks/GaussRules.h"
#include "elements/bricks/SolidBrick.h"

// What tells one brick class from another besides its node set, Gauss rule
// and formulation: its class tag and name, and the family it belongs to. The
// family fixes what users and files see of the class: the head of its
// printout, whether it keeps and reports energies (and so which restart record
// it writes), how its strain update reports a material that refuses its
// strain, whether surface pressures follow the solid-fluid interaction, and
// the fixed part of its size estimate.

// How update reports a Gauss point whose material refuses its strain
// increment. Either way update then returns -1.
enum class UpdateFailureReport {
    // "TYPE element T: the update failed at Gauss Point # g located @ ( x,y,z)"
    // for the first refusing point; the points after it are not visited.
    PointAndLocation,
    // The same line for every refusing point; the other points are still
    // updated.
    EveryPointAndLocation,
    // "WARNING TYPE element T: the update failed at K of N Gauss points"
    // once, after every point was updated.
    WarningPerPoint,
    // "TYPE element T: the update failed" for the first refusing point;
    // the points after it are not visited.
    FirstPoint,
};

// The eight-node displacement bricks.
struct EightNodeBrickFamily {
    // The printout begins with the class name and this text, then an empty
    // line when blankLineAfterHeader is set.
    static constexpr const char* printHeader = ":: LTensor-based 8 node brick.";
    static constexpr bool blankLineAfterHeader = true;
    // The brick keeps the energy densities of its Gauss points and its
    // damping work and reports them (every class does).
    static constexpr bool energyOutput = true;
    // Its restart record carries them, with the volume and the hardening
    // parameters. Without, the record is the short one, and a brick read
    // from it does not know its running totals (NaN).
    static constexpr bool energyRecord = true;
    static constexpr UpdateFailureReport updateFailure = UpdateFailureReport::PointAndLocation;
    // Once the model runs a solid-fluid interaction, surface pressures act
    // with the factor 1 instead of their pattern's factor.
    static constexpr bool solidFluidSurfaceFactor = true;
    // getObjectSize: this plus 8 bytes a Gauss point, the element's matrices,
    // load vector and node tags, and the materials' own sizes.
    static constexpr int objectSizeBase = 113;
    // Whether the brick takes surface pressures and reports its exposed
    // faces to contacts.
    static constexpr bool surfaceLoads = true;
    // Whether getSurfaceForce gives the nodal forces of a face pressure (the
    // variable-node bricks give them to programs, though they take no
    // surface loads).
    static constexpr bool computesSurfaceForce = true;
    // What stands before the tag (null: the class name) and between the tag
    // and the type in the message for a load type the brick does not take.
    static constexpr const char* loadOwnerText = nullptr;
    static constexpr const char* loadTypeText = ",load type ";
    // Whether the restart record gives the row counts of its matrices (an
    // element whose node count sizes them).
    static constexpr bool matrixSizesInRecord = false;
};

// The eight-node brick of order six prints no empty line after its head.
struct EightNodeBrickOrderSixFamily : EightNodeBrickFamily {
    static constexpr bool blankLineAfterHeader = false;
};

// The single-precision eight-node brick: the eight-node brick in float
// arithmetic on single-precision materials, whose energies come from the
// stress averaged over each step and which reports the external work;
// surface pressures always act with their pattern's factor.
struct EightNodeBrickSTFamily : EightNodeBrickFamily {
    using Precision = SinglePrecision;
    static constexpr bool solidFluidSurfaceFactor = false;
};

// The twenty-node displacement bricks: the short record, a warning for
// every refusing point.
struct TwentyNodeBrickFamily : EightNodeBrickFamily {
    static constexpr const char* printHeader = "";
    static constexpr bool energyRecord = false;
    static constexpr UpdateFailureReport updateFailure = UpdateFailureReport::WarningPerPoint;
    static constexpr bool solidFluidSurfaceFactor = false;
    static constexpr int objectSizeBase = 209;
};

// The twenty-node bricks of orders 1, 2, 4 and 5 and of order 6 name their
// node count in the head of their printout (the first ones as 27).
struct TwentyNodeBrickOrderNFamily : TwentyNodeBrickFamily {
    static constexpr const char* printHeader = ":: LTensor-based 27 node brick.";
};
struct TwentyNodeBrickOrderSixFamily : TwentyNodeBrickFamily {
    static constexpr const char* printHeader = ":: LTensor-based 20 node brick.";
};

// The twenty-seven-node Lagrange bricks: energies and the long record, as
// the eight-node bricks; the first refusing point is reported and ends the
// update.
struct TwentySevenNodeBrickFamily : EightNodeBrickFamily {
    static constexpr const char* printHeader = ":: LTensor-based 27 node brick.";
    static constexpr UpdateFailureReport updateFailure = UpdateFailureReport::FirstPoint;
    static constexpr bool solidFluidSurfaceFactor = false;
    static constexpr int objectSizeBase = 265;
};

// The twenty-seven-node bricks of orders four to six head their printout as
// the eight-node bricks do.
struct TwentySevenNodeBrickHighOrderFamily : TwentySevenNodeBrickFamily {
    static constexpr const char* printHeader = ":: LTensor-based 8 node brick.";
};

// The variable-node bricks: the short record, no surface loads or exposed faces
// (the face forces of a pressure are theirs to compute, and listed on the
// standard output when computed), a record that sizes its matrices, the
// first refusing point reported.
struct VariableNodeBrickFamily : EightNodeBrickFamily {
    static constexpr bool listsSurfaceForce = true;
    static constexpr const char* printHeader = ":: LTensor-based 8_27 node brick.";
    static constexpr bool energyRecord = false;
    static constexpr UpdateFailureReport updateFailure = UpdateFailureReport::FirstPoint;
    static constexpr bool solidFluidSurfaceFactor = false;
    static constexpr int objectSizeBase = 269;
    static constexpr bool surfaceLoads = false;
    static constexpr const char* loadTypeText = " ,load type ";
    static constexpr bool matrixSizesInRecord = true;
};

// The variable-node brick of the older material interface: the variable-node
// brick on materials of the older tensors (through LegacyMaterialPoint), which
// lists its full-size tangent on standard output at every stiffness formation
// and computes no face forces.
struct LegacyVariableNodeBrickFamily : VariableNodeBrickFamily {
    static constexpr bool listsTangent = true;
    static constexpr bool computesSurfaceForce = false;
    static constexpr const char* loadOwnerText = "27NodeBrick ";
    static constexpr const char* loadTypeText = ",load type ";
};

// The eight-node u-p bricks: the eight-node printout and update report, the
// short record (a record of their own), surface pressures with their
// pattern's factor; the u-p formulation.
struct EightNodeBrickUpFamily : EightNodeBrickFamily {
    using Formulation = UpFormulation;
    static constexpr bool energyRecord = false;
    static constexpr bool solidFluidSurfaceFactor = false;
    static constexpr int objectSizeBase = 155;
};

// The twenty-node u-p bricks of three Gauss points and of orders four to six
// head their printout with the class name alone; those of orders one and two
// name the node set.
struct TwentyNodeBrickUpFamily : EightNodeBrickUpFamily {
    static constexpr const char* printHeader = "";
    static constexpr int objectSizeBase = 251;
};
struct TwentyNodeBrickUpLowOrderFamily : TwentyNodeBrickUpFamily {
    static constexpr const char* printHeader = ":: LTensor-based 20 node brick.";
};

// The twenty-seven-node u-p bricks: those of one and three Gauss points head
// their printout with the class name alone, the others name the node set.
struct TwentySevenNodeBrickUpFamily : EightNodeBrickUpFamily {
    static constexpr const char* printHeader = "";
    static constexpr int objectSizeBase = 307;
};
struct TwentySevenNodeBrickUpOrderNFamily : TwentySevenNodeBrickUpFamily {
    static constexpr const char* printHeader = ":: LTensor-based 27 node brick.";
};

// The variable-node bricks of a coupled formulation (Base: the eight-node
// family of that formulation): no surface loads or exposed faces (the face
// forces of a pressure are theirs to compute), a record that sizes its
// matrices.
template <class Base>
struct VariableNodePorousFamily : Base {
    static constexpr const char* printHeader = ":: LTensor-based 8_27 node brick.";
    static constexpr int objectSizeBase = 311;
    static constexpr bool surfaceLoads = false;
    static constexpr bool matrixSizesInRecord = true;
};

// The eight-node u-p-U bricks: as the u-p bricks, with the u-p-U formulation,
// and a refusing Gauss point does not keep the others from their strains.
struct EightNodeBrickUpUFamily : EightNodeBrickUpFamily {
    using Formulation = UpUFormulation;
    static constexpr UpdateFailureReport updateFailure = UpdateFailureReport::EveryPointAndLocation;
};

// The u-p-U bricks of more than eight nodes (twenty-node, twenty-seven-node
// and variable-node): the first Gauss point whose material refuses its
// strain increment is reported with its place and ends the update, the
// points after it keeping their earlier trial state (the eight-node u-p-U
// bricks go on with the others).
template <class Base>
struct HigherNodeUpUFamily : Base {
    static constexpr UpdateFailureReport updateFailure = UpdateFailureReport::PointAndLocation;
};

// The twenty-node u-p-U bricks: as the eight-node ones but for the above.
struct TwentyNodeBrickUpUFamily : HigherNodeUpUFamily<EightNodeBrickUpUFamily> {
    static constexpr int objectSizeBase = 251;
};

// The variable-node u-p and u-p-U bricks; the u-p-U ones stop at a refusing
// point as the twenty- and twenty-seven-node ones do.
struct VariableNodeBrickUpFamily : VariableNodePorousFamily<EightNodeBrickUpFamily> {};
struct VariableNodeBrickUpUFamily : HigherNodeUpUFamily<VariableNodePorousFamily<EightNodeBrickUpUFamily>> {};

// The formulation of a family: the one it names, else the displacement
// formulation.
template <class Family>
struct FamilyFormulation {
    using type = DisplacementFormulation;
};
template <class Family>
    requires requires { typename Family::Formulation; }
struct FamilyFormulation<Family> {
    using type = typename Family::Formulation;
};
template <class Family>
using FamilyFormulationOf = typename FamilyFormulation<Family>::type;

// A node set's header lists its classes as rows X(Shape, Class, Order,
// Family) of a list macro; VESK_DECLARE_BRICK expands one row: the traits
// Class##Traits (the class tag, defined by the class's registration row in
// its node set's file, the name "Class", the family), the class Class as an
// alias of the solid brick over the node set, the Gauss rule of Order points
// per direction and the family's formulation, and the note that one file
// compiles it.
#define VESK_DECLARE_BRICK(Shape, Class, Order, Family)                                          \
    struct Class##Traits : Family {                                                              \
        static const int classTag;                                                               \
        static constexpr const char name[] = #Class;                                             \
    };                                                                                           \
    using Class = SolidBrick<Shape, GaussRule<Order>, FamilyFormulationOf<Family>, Class##Traits>; \
    extern template class SolidBrick<Shape, GaussRule<Order>, FamilyFormulationOf<Family>, Class##Traits>;

#endif
