/*
 * Turns class tags into new objects while a model is restored. The family operations go through
 * registered, which looks the tag up in the BrokerEntries table of the requested base type and
 * falls back to noEntry for the message and the null result. The plain numeric containers are
 * built here directly, and a last group of operations has no table and answers null for any tag.
 * Tables are filled by registration in the classes' own source files, so adding a class to an
 * existing family needs no change here. Callers must test the result for null before letting the
 * object read its record.
 */
#include "domain/FEM_ObjectBroker.h"

#include <iostream>

#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// The broker holds no entries itself. They sit in function-local statics that are built at first
// use, so registrations from other source files work whether they run before or after this object
// is constructed.
FEM_ObjectBroker the_serialize_broker;

namespace {

// The message of a tag without an entry: prefix, text, tag, line end.
template <class T>
T* noEntry(const char* prefix, const char* text, int classTag) {
    // Prefix and text are joined as they stand, so the separators of both appear: tag 7 in
    // getNewNode gives "FEM_ObjectBroker::getNewNode -  - no Node type exists for class tag 7".
    // Nothing is thrown; the null result is what the caller has to act on.
    std::cerr << prefix << text << classTag << "\n";
    return nullptr;
}

// A registered entry, or the no-entry message.
template <class Base>
Base* registered(int classTag, const char* prefix, const char* text) {
    // Each Base has a table of its own, so the same number may stand for different classes in two
    // families without a clash. A factory that returned null would be reported just like an
    // unknown tag.
    if (Base* made = BrokerEntries<Base>::make(classTag)) return made;
    return noEntry<Base>(prefix, text, classTag);
}

}  // namespace

// ---------------------------------------------------------------- model library

Node* FEM_ObjectBroker::getNewNode(int classTag) {
    // The template argument picks the table and the two strings serve only the message, so a new
    // operation copied from this one must change both.
    return registered<Node>(classTag, "FEM_ObjectBroker::getNewNode - ", " - no Node type exists for class tag ");
}

// Single objects are made per call: asking twice with the same tag runs the factory twice, and the
// caller owns what comes back.
SP_Constraint* FEM_ObjectBroker::getNewSP(int classTag) {
    return registered<SP_Constraint>(classTag, "FEM_ObjectBroker::getNewSP - ",
                                     " - no SP_Constraint type exists for class tag ");
}

MP_Constraint* FEM_ObjectBroker::getNewMP(int classTag) {
    return registered<MP_Constraint>(classTag, "FEM_ObjectBroker::getNewMP - ",
                                     " - no MP_Constraint type exists for class tag ");
}

NodalLoad* FEM_ObjectBroker::getNewNodalLoad(int classTag) {
    return registered<NodalLoad>(classTag, "FEM_ObjectBroker::getNewNodalLoad - ",
                                 " - no NodalLoad type exists for class tag ");
}

// An ElementSelfWeight made here has tag 0 and an empty element list. Its record function fills
// it, and setDomain must follow before it can act on elements.
ElementalLoad* FEM_ObjectBroker::getNewElementalLoad(int classTag) {
    return registered<ElementalLoad>(classTag, "FEM_ObjectBroker::getNewElementalLoad - ",
                                     " - no ElementalLoad type exists for class tag ");
}

// The text "no Load type" is shared with the time series, ground motion and time series integrator
// operations below, so the prefix is what tells their messages apart.
LoadPattern* FEM_ObjectBroker::getNewLoadPattern(int classTag) {
    return registered<LoadPattern>(classTag, "FEM_ObjectBroker::getPtrLoadPattern - ",
                                   " - no Load type exists for class tag ");
}

TimeSeries* FEM_ObjectBroker::getNewTimeSeries(int classTag) {
    return registered<TimeSeries>(classTag, "FEM_ObjectBroker::getPtrTimeSeries - ",
                                  " - no Load type exists for class tag ");
}

GroundMotion* FEM_ObjectBroker::getNewGroundMotion(int classTag) {
    return registered<GroundMotion>(classTag, "FEM_ObjectBroker::getPtrGroundMotion - ",
                                    " - no Load type exists for class tag ");
}

TimeSeriesIntegrator* FEM_ObjectBroker::getNewTimeSeriesIntegrator(int classTag) {
    return registered<TimeSeriesIntegrator>(classTag, "FEM_ObjectBroker::getPtrTimeSeriesIntegrator - ",
                                            " - no Load type exists for class tag ");
}

// Matrix, Vector and ID bypass the tables: tag 1 is fixed in the code and anything else gives the
// message and null. The shape goes to the constructor unchecked, so it must be valid when it comes
// from a record.
Matrix* FEM_ObjectBroker::getPtrNewMatrix(int classTag, int noRows, int noCols) {
    if (classTag == 1) return new Matrix(noRows, noCols);
    return noEntry<Matrix>("FEM_ObjectBroker::getPtrNewMatrix - ", " - no Matrix type exists for class tag ",
                           classTag);
}

Vector* FEM_ObjectBroker::getPtrNewVector(int classTag, int size) {
    if (classTag == 1) return new Vector(size);
    return noEntry<Vector>("FEM_ObjectBroker::getPtrNewVector - ", " - no Vector type exists for class tag ",
                           classTag);
}

// As with the matrix, the size is only looked at when the tag is 1; a call with tag 2 and size 5
// allocates nothing.
ID* FEM_ObjectBroker::getPtrNewID(int classTag, int size) {
    if (classTag == 1) return new ID(size);
    return noEntry<ID>("FEM_ObjectBroker::getPtrNewID - ", " - no ID type exists for class tag ", classTag);
}

// ---------------------------------------------------------------- other libraries

Element* FEM_ObjectBroker::getNewElement(int classTag) {
    return registered<Element>(classTag, "FEM_ObjectBroker::getNewElement - ",
                               " - no Element type exists for class tag ");
}

// The message calls this operation getBeamIntegration, which is the name to search for in a log.
BeamIntegration* FEM_ObjectBroker::getNewBeamIntegration(int classTag) {
    return registered<BeamIntegration>(classTag, "FEM_ObjectBroker::getBeamIntegration - ",
                                       " - no BeamIntegration type exists for class tag ");
}

UniaxialMaterial* FEM_ObjectBroker::getNewUniaxialMaterial(int classTag) {
    return registered<UniaxialMaterial>(classTag, "FEM_ObjectBroker::getNewUniaxialMaterial - ",
                                        " - no UniaxialMaterial type exists for class tag ");
}

SectionForceDeformation* FEM_ObjectBroker::getNewSection(int classTag) {
    return registered<SectionForceDeformation>(classTag, "FEM_ObjectBroker::getNewSection - ",
                                               " - no section type exists for class tag ");
}

// NDMaterial, NDMaterialLT and NDMaterialST are three separate families. A class entered in one is
// not found through the operations of the other two, even under the same tag.
NDMaterial* FEM_ObjectBroker::getNewNDMaterial(int classTag) {
    return registered<NDMaterial>(classTag, "FEM_ObjectBroker::getNewNDMaterial - ",
                                  " - no NDMaterial type exists for class tag ");
}

NDMaterialLT* FEM_ObjectBroker::getNewNDMaterialLT(int classTag) {
    return registered<NDMaterialLT>(classTag, "FEM_ObjectBroker::getNewNDMaterialLT - ",
                                    " - no NDMaterialLT type exists for class tag ");
}

NDMaterialST* FEM_ObjectBroker::getNewNDMaterialST(int classTag) {
    return registered<NDMaterialST>(classTag, "FEM_ObjectBroker::getNewNDMaterialST - ",
                                    " - no NDMaterialST type exists for class tag ");
}

Cosserat3DMaterial* FEM_ObjectBroker::getNewCosserat3DMaterial(int classTag) {
    return registered<Cosserat3DMaterial>(classTag, "FEM_ObjectBroker::getNewCosseratMaterial - ",
                                          " - no getNewCosseratMaterial type exists for class tag ");
}

Fiber* FEM_ObjectBroker::getNewFiber(int classTag) {
    return registered<Fiber>(classTag, "FEM_ObjectBroker::getNewFiber - ", " - no Fiber type exists for class tag ");
}

CrdTransf* FEM_ObjectBroker::getNewCrdTransf(int classTag) {
    return registered<CrdTransf>(classTag, " FEM_ObjectBroker::getCrdTransf - ",
                                 " - no CrdTransf type exists for class tag ");
}

// The prefix here starts with "ObjectBroker::" instead of "FEM_ObjectBroker::", which matters to
// anything that filters the error stream by prefix.
GraphNumberer* FEM_ObjectBroker::getPtrNewGraphNumberer(int classTag) {
    return registered<GraphNumberer>(classTag, "ObjectBroker::getPtrNewGraphNumberer - ",
                                     " - no GraphNumberer type exists for class tag ");
}

DOF_Numberer* FEM_ObjectBroker::getNewNumberer(int classTag) {
    return registered<DOF_Numberer>(classTag, "FEM_ObjectBroker::getNewNumberer - ",
                                    " - no DOF_Numberer type exists for class tag ");
}

ConstraintHandler* FEM_ObjectBroker::getNewConstraintHandler(int classTag) {
    return registered<ConstraintHandler>(classTag, "FEM_ObjectBroker::getNewConstraintHandler - ",
                                         " - no ConstraintHandler type exists for class tag ");
}

AnalysisModel* FEM_ObjectBroker::getNewAnalysisModel(int classTag) {
    return registered<AnalysisModel>(classTag, "FEM_ObjectBroker::getNewAnalysisModel - ",
                                     " - no AnalysisModel type exists for class tag ");
}

EquiSolnAlgo* FEM_ObjectBroker::getNewEquiSolnAlgo(int classTag) {
    return registered<EquiSolnAlgo>(classTag, "FEM_ObjectBroker::getNewEquiSolnAlgo - ",
                                    " - no EquiSolnAlgo type exists for class tag ");
}

LineSearch* FEM_ObjectBroker::getNewLineSearch(int classTag) {
    return registered<LineSearch>(classTag, "FEM_ObjectBroker::getNewLineSearch - ",
                                  " - no LineSearch type exists for class tag ");
}

ConvergenceTest* FEM_ObjectBroker::getNewConvergenceTest(int classTag) {
    return registered<ConvergenceTest>(classTag, "FEM_ObjectBroker::getNewConvergenceTest - ",
                                       " - no ConvergenceTest type exists for class tag ");
}

// The lookup uses the exact base type and ignores inheritance. A class registered as a
// StaticIntegrator is found here, but getNewIncrementalIntegrator and getNewTransientIntegrator
// search their own tables and need entries of their own.
StaticIntegrator* FEM_ObjectBroker::getNewStaticIntegrator(int classTag) {
    return registered<StaticIntegrator>(classTag, "FEM_ObjectBroker::getNewStaticIntegrator - ",
                                        " - no StaticIntegrator type exists for class tag ");
}

IncrementalIntegrator* FEM_ObjectBroker::getNewIncrementalIntegrator(int classTag) {
    return registered<IncrementalIntegrator>(classTag, "FEM_ObjectBroker::getNewIncrementalIntegrator - ",
                                             " - no IncrementalIntegrator type exists for class tag ");
}

TransientIntegrator* FEM_ObjectBroker::getNewTransientIntegrator(int classTag) {
    return registered<TransientIntegrator>(classTag, "FEM_ObjectBroker::getNewTransientIntegrator - ",
                                           " - no TransientIntegrator type exists for class tag ");
}

DomainDecompAlgo* FEM_ObjectBroker::getNewDomainDecompAlgo(int classTag) {
    return registered<DomainDecompAlgo>(classTag, "FEM_ObjectBroker::getNewDomainDecompAlgo - ",
                                        " - no DomainDecompAlgo type exists for class tag ");
}

// The namespace is part of the type that selects the table, so registrations for this and the next
// four components must use the new_template types as well.
new_template::ElasticState* FEM_ObjectBroker::getNewElasticStatePtr(int classTag) {
    return registered<new_template::ElasticState>(classTag, "FEM_ObjectBroker::getNewElasticStatePtr - ",
                                    " - no Elastic State type exists for class tag ");
}

new_template::YieldFunction* FEM_ObjectBroker::getNewYieldFunctionPtr(int classTag) {
    return registered<new_template::YieldFunction>(classTag, "FEM_ObjectBroker::getNewYieldFunctionPtr - ",
                                     " - no Yield Function type exists for class tag ");
}

new_template::PlasticFlow* FEM_ObjectBroker::getNewPlasticFlowPtr(int classTag) {
    return registered<new_template::PlasticFlow>(classTag, "FEM_ObjectBroker::getNewPlasticFlowPtr - ",
                                   " - no Plastic Flow type exists for class tag ");
}

new_template::ScalarEvolution* FEM_ObjectBroker::getNewScalarEvolutionPtr(int classTag) {
    return registered<new_template::ScalarEvolution>(classTag, "FEM_ObjectBroker::getNewScalarEvolutionPtr - ",
                                       " - no Scalar Evolution type exists for class tag ");
}

new_template::TensorEvolution* FEM_ObjectBroker::getNewTensorEvolutionPtr(int classTag) {
    return registered<new_template::TensorEvolution>(classTag, "FEM_ObjectBroker::getNewTensorEvolutionPtr - ",
                                       " - no Tensor Evolution type exists for class tag ");
}

// The parameter store has a single kind; its entry is registered under tag 0.
MaterialParameter* FEM_ObjectBroker::getNewMaterialParameterPtr() {
    // This calls the table directly and not through registered, so a null result comes without a
    // message. The caller has no tag to pass because 0 is the one key looked up.
    return BrokerEntries<MaterialParameter>::make(0);
}

DomainDecompositionAnalysis* FEM_ObjectBroker::getNewDomainDecompAnalysis(int classTag, Subdomain& theSubdomain) {
    // The Subdomain& in the argument list is part of the table's type. An entry added through
    // BrokerEntries<DomainDecompositionAnalysis> without it would land in another table and not be
    // found here. For the same reason registered cannot serve this family, since it passes on
    // nothing but the tag.
    if (auto* made = BrokerEntries<DomainDecompositionAnalysis, Subdomain&>::make(classTag, theSubdomain)) return made;
    return noEntry<DomainDecompositionAnalysis>("ObjectBroker::getNewDomainDecompAnalysis ",
                                                " - no DomainDecompAnalysis type exists for class tag ", classTag);
}

// ---------------------------------------------------------------- no entries at all

Actor* FEM_ObjectBroker::getNewActor(int classTag, Channel*) {
    // The channel is ignored, and the tag is used for the message alone.
    return noEntry<Actor>("FEM_ObjectBroker::getNewActor - ", " - no ActorType type exists for class tag ",
                          classTag);
}

// The subdomain comes first and the tag second, the reverse of getNewDomainDecompAnalysis.
PartitionedModelBuilder* FEM_ObjectBroker::getPtrNewPartitionedModelBuilder(Subdomain&, int classTag) {
    return noEntry<PartitionedModelBuilder>("FEM_ObjectBroker::getPtrNewPartitionedModelBuilder - ",
                                            " - no PartitionedModelBuilder type exists for class tag ", classTag);
}

// The second argument, the solver's tag, is ignored and does not appear in the message.
LinearSOE* FEM_ObjectBroker::getNewLinearSOE(int classTagSOE, int) {
    return noEntry<LinearSOE>("FEM_ObjectBroker::getNewLinearSOE - ", " - no LinearSOE type exists for class tag ",
                              classTagSOE);
}

// The message is word for word that of getNewLinearSOE, so the error stream alone does not show
// which of the two was called.
DDLinearSOE* FEM_ObjectBroker::getPtrNewDDLinearSOE(int classTagSOE, int) {
    return noEntry<DDLinearSOE>("FEM_ObjectBroker::getNewLinearSOE - ", " - no LinearSOE type exists for class tag ",
                                classTagSOE);
}

Subdomain* FEM_ObjectBroker::getSubdomainPtr(int) {
    // Unlike noEntry, this writes neither the tag nor a line end, so the next output on the error
    // stream continues on the same line.
    std::cerr << "FEM_ObjectBroker: NOT IMPLEMENTED YET";
    return nullptr;
}

// No table is consulted here or in the three operations below, so registering a class under
// BrokerEntries<YieldSurface> would not change the answer; the body would have to call registered
// first.
YieldSurface* FEM_ObjectBroker::getYieldSurfacePtr(int classTag) {
    return noEntry<YieldSurface>("ObjectBroker::getYieldSurfacePtr ", " - no YieldSurface type exists for class tag ",
                                 classTag);
}

PotentialSurface* FEM_ObjectBroker::getPotentialSurfacePtr(int classTag) {
    return noEntry<PotentialSurface>("ObjectBroker::getPotentialSurfacePtr ",
                                     " - no PotentialSurface type exists for class tag ", classTag);
}

// The text matches that of getEL_T, and only the prefix separates the two messages.
EvolutionLaw_S* FEM_ObjectBroker::getEL_S(int classTag) {
    return noEntry<EvolutionLaw_S>("ObjectBroker::getEL_S ", " - no EvolutionType type exists for class tag ",
                                   classTag);
}

EvolutionLaw_T* FEM_ObjectBroker::getEL_T(int classTag) {
    return noEntry<EvolutionLaw_T>("ObjectBroker::getEL_T ", " - no EvolutionType type exists for class tag ",
                                   classTag);
}
