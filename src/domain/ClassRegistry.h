#ifndef VESK_DOMAIN_CLASSREGISTRY_H
#define VESK_DOMAIN_CLASSREGISTRY_H

#include <vector>

#include "domain/FEM_ObjectBroker.h"

class Damping;

// One registration per class. A class that can be written to a restart file
// (or made by the object broker for another reason) is registered once, by a
// row at namespace scope in the source file that compiles it:
//
//     VESK_REGISTER(UniaxialMaterial, ElasticMaterial, 1);
//
// The row defines the class's tag (the header declares only
// `static const int classTag;`, so touching a tag recompiles that one file),
// gives the object broker a factory of an empty object of the class, and
// enters {kind, tag, name} in the process's class list. Elements register with
// VESK_REGISTER_ELEMENT (output/ElementClassTable.h), which also enters their
// result-file description.
//
// Tags are unique within a kind (the tag space of a broker family, named as
// the reference src/domain/class_tags.tab names it). Restart records and
// result files written by earlier builds name classes by these numbers, so the
// tool vesk_classcheck compares every registration with that reference when
// the program is built.
//
// A registration runs only if the linker keeps its object file: every library
// that registers is declared with REGISTERS in src/CMakeLists.txt and linked
// whole into each program.

namespace class_registry {

// The kind of the classes a broker family makes: the name of its tag space.
// Every base the broker makes objects of is given one below; a base without a
// kind does not compile.
template <class Base>
struct Kind;

#define VESK_CLASS_KIND(Base, text)                \
    template <>                                    \
    struct Kind<Base> {                            \
        static constexpr const char* name = text;  \
    }

VESK_CLASS_KIND(Element, "ELE");
VESK_CLASS_KIND(Node, "NOD");
VESK_CLASS_KIND(Damping, "DMP");
VESK_CLASS_KIND(SP_Constraint, "CNSTRNT");
VESK_CLASS_KIND(MP_Constraint, "CNSTRNT");
VESK_CLASS_KIND(NodalLoad, "LOAD");
VESK_CLASS_KIND(ElementalLoad, "LOAD");
VESK_CLASS_KIND(LoadPattern, "PATTERN");
VESK_CLASS_KIND(TimeSeries, "TSERIES");
VESK_CLASS_KIND(GroundMotion, "GROUND_MOTION");
VESK_CLASS_KIND(TimeSeriesIntegrator, "TIMESERIES_INTEGRATOR");
VESK_CLASS_KIND(UniaxialMaterial, "MAT");
VESK_CLASS_KIND(SectionForceDeformation, "SEC");
VESK_CLASS_KIND(Fiber, "FIBER");
VESK_CLASS_KIND(NDMaterial, "ND");
VESK_CLASS_KIND(NDMaterialLT, "NDLT");
VESK_CLASS_KIND(NDMaterialST, "NDST");
VESK_CLASS_KIND(Cosserat3DMaterial, "COSSERAT");
VESK_CLASS_KIND(CrdTransf, "CRDTR");
VESK_CLASS_KIND(BeamIntegration, "BEAM_INTEGRATION");
VESK_CLASS_KIND(GraphNumberer, "GraphNUMBERER");
VESK_CLASS_KIND(DOF_Numberer, "NUMBERER");
VESK_CLASS_KIND(ConstraintHandler, "HANDLER");
VESK_CLASS_KIND(AnalysisModel, "AnaMODEL");
VESK_CLASS_KIND(EquiSolnAlgo, "EquiALGORITHM");
VESK_CLASS_KIND(LineSearch, "LINESEARCH");
VESK_CLASS_KIND(ConvergenceTest, "CONVERGENCE_TEST");
VESK_CLASS_KIND(IncrementalIntegrator, "INTEGRATOR");
VESK_CLASS_KIND(StaticIntegrator, "INTEGRATOR");
VESK_CLASS_KIND(TransientIntegrator, "INTEGRATOR");
VESK_CLASS_KIND(DomainDecompAlgo, "DomDecompALGORITHM");
VESK_CLASS_KIND(DomainDecompositionAnalysis, "DomDecompANALYSIS");
VESK_CLASS_KIND(MaterialParameter, "MaterialPARAMETER");
VESK_CLASS_KIND(new_template::ElasticState, "ES");
VESK_CLASS_KIND(new_template::YieldFunction, "YF");
VESK_CLASS_KIND(new_template::PlasticFlow, "PF");
VESK_CLASS_KIND(new_template::ScalarEvolution, "SE");
VESK_CLASS_KIND(new_template::TensorEvolution, "TE");

#undef VESK_CLASS_KIND

// One registration as the class list keeps it. The texts are string literals
// of the registration rows, so they live as long as the program.
struct Registered {
    const char* kind;
    int tag;
    const char* name;
};

// Every registration that has run, in the order they ran (across files, the
// order of static initialisation, which is unspecified).
const std::vector<Registered>& registeredClasses();

// The registrations the broker refused because their family had an entry for
// the tag already (the first entry stays); empty in a sound build.
const std::vector<Registered>& tagClashes();

// Enters a registration in the class list, or among the clashes when the
// broker did not accept it; answers accepted.
bool record(const char* kind, int tag, const char* name, bool accepted);

// Registers a class whose broker object is made by the given factory (for a
// class without a default constructor, or a family whose objects are made for
// something the caller hands over).
template <class Base, class... Args>
bool registerFactory(int tag, const char* name, typename BrokerEntries<Base, Args...>::Factory make) {
    return record(Kind<Base>::name, tag, name, BrokerEntries<Base, Args...>::add(tag, make));
}

// Registers a class whose empty object is its default-constructed one.
template <class Base, class Class>
bool registerClass(int tag, const char* name) {
    return registerFactory<Base>(tag, name, []() -> Base* { return new Class(); });
}

// Enters a class that the broker never makes (no restart file holds one) in
// the class list, so that its tag is checked with the others.
template <class Base>
bool registerTag(int tag, const char* name) {
    return record(Kind<Base>::name, tag, name, true);
}

}  // namespace class_registry

// A registration row: defines Holder::classTag = tag and runs the given
// registration once, at static initialisation (Class names the row's
// registration flag).
#define VESK_CLASS_ROW(Holder, Class, tag, ...)                                                   \
    const int Holder::classTag = tag;                                                              \
    namespace {                                                                                    \
    [[maybe_unused]] const bool vesk_registered_##Class = __VA_ARGS__;                             \
    }                                                                                              \
    static_assert(true, "a registration row ends with a semicolon")

// The registration row of an instance of a class template (or a class derived
// from one) whose tag its policy Holder holds: the template's classTag refers
// to Holder::classTag, so the row defines Holder::classTag = tag and registers
// Class, a plain name (an alias will do), under that name.
#define VESK_REGISTER_INSTANCE(Base, Class, Holder, tag) \
    VESK_CLASS_ROW(Holder, Class, tag, class_registry::registerClass<Base, Class>(Class::classTag, #Class))

// The registration row of a class Class (a plain name, declared in the
// namespace the row stands in) made by the broker family Base: defines
// Class::classTag = tag and registers the class under its own name.
#define VESK_REGISTER(Base, Class, tag) VESK_REGISTER_INSTANCE(Base, Class, Class, tag)

// The row of a class whose empty object the given factory makes (a
// captureless lambda answering Base*; e.g. for a class without a default
// constructor).
#define VESK_REGISTER_FACTORY(Base, Class, tag, ...) \
    VESK_CLASS_ROW(Class, Class, tag, class_registry::registerFactory<Base>(Class::classTag, #Class, __VA_ARGS__))

// The row of a class of the family Base that the broker never makes: it
// defines the tag and enters the class in the class list only.
#define VESK_REGISTER_TAG(Base, Class, tag) \
    VESK_CLASS_ROW(Class, Class, tag, class_registry::registerTag<Base>(Class::classTag, #Class))

#endif
