#ifndef VESK_DOMAIN_FEM_OBJECTBROKER_H
#define VESK_DOMAIN_FEM_OBJECTBROKER_H

#include <unordered_map>

class Actor;
class AnalysisModel;
class BeamIntegration;
class Channel;
class ConstraintHandler;
class ConvergenceTest;
class Cosserat3DMaterial;
class CrdTransf;
class DOF_Numberer;
class DomainDecompAlgo;
class DomainDecompositionAnalysis;
class DomainSolver;
class DDLinearSOE;
class Element;
class ElementalLoad;
class EquiSolnAlgo;
class EvolutionLaw_S;
class EvolutionLaw_T;
class Fiber;
class GraphNumberer;
class GroundMotion;
class ID;
class IncrementalIntegrator;
class LineSearch;
class LinearSOE;
class LinearSOESolver;
class LoadPattern;
class MP_Constraint;
class MaterialParameter;
class Matrix;
class NDMaterial;
class NDMaterialLT;
class NDMaterialST;
class NodalLoad;
class Node;
class PartitionedModelBuilder;
class PotentialSurface;
class SP_Constraint;
class SectionForceDeformation;
class StaticIntegrator;
class Subdomain;
class TimeSeries;
class TimeSeriesIntegrator;
class TransientIntegrator;
class UniaxialMaterial;
class Vector;
class YieldSurface;

// The components of the run-time assembled template material.
namespace new_template {
class ElasticState;
class PlasticFlow;
class ScalarEvolution;
class TensorEvolution;
class YieldFunction;
}  // namespace new_template

// The entries of one family of the broker: each maps a class tag to a
// function that makes an empty, default-state object of that class. A class
// enters once, from a namespace-scope initializer in its own source file (the
// registration rows of domain/ClassRegistry.h do it):
//
//     const bool registered = BrokerEntries<Element>::add(Truss::classTag,
//                                                         [] () -> Element* { return new Truss(); });
//
// A family whose objects are made for something the caller hands over (a
// subdomain) lists its type among Args; make then passes it on.
template <class Base, class... Args>
class BrokerEntries {
public:
    using Factory = Base* (*)(Args...);

    // False when the tag has an entry already (the first entry stays).
    static bool add(int classTag, Factory make) { return table().emplace(classTag, make).second; }
    static void remove(int classTag) { table().erase(classTag); }
    // Whether the tag has an entry.
    static bool has(int classTag) { return table().count(classTag) != 0; }
    // A new object, or null when the tag has no entry.
    static Base* make(int classTag, Args... args) {
        auto found = table().find(classTag);
        return found == table().end() ? nullptr : found->second(args...);
    }

private:
    static std::unordered_map<int, Factory>& table() {
        static std::unordered_map<int, Factory> entries;
        return entries;
    }
};

// Recreates objects from their class tags while a restart file is read: one
// operation per family, each answering a new default-state object of the class
// that the tag names (the caller owns it and lets it read its own record), or,
// for a tag without an entry, a message on the error stream and null. Every
// class enters through BrokerEntries.
class FEM_ObjectBroker {
public:
    FEM_ObjectBroker() = default;
    virtual ~FEM_ObjectBroker() = default;

    virtual Actor* getNewActor(int classTag, Channel* theChannel);
    virtual PartitionedModelBuilder* getPtrNewPartitionedModelBuilder(Subdomain& theSubdomain, int classTag);
    virtual GraphNumberer* getPtrNewGraphNumberer(int classTag);

    virtual Element* getNewElement(int classTag);
    virtual Node* getNewNode(int classTag);
    virtual MP_Constraint* getNewMP(int classTag);
    virtual SP_Constraint* getNewSP(int classTag);
    virtual NodalLoad* getNewNodalLoad(int classTag);
    virtual ElementalLoad* getNewElementalLoad(int classTag);
    virtual BeamIntegration* getNewBeamIntegration(int classTag);
    virtual UniaxialMaterial* getNewUniaxialMaterial(int classTag);
    virtual SectionForceDeformation* getNewSection(int classTag);
    virtual NDMaterial* getNewNDMaterial(int classTag);
    virtual NDMaterialLT* getNewNDMaterialLT(int classTag);
    virtual NDMaterialST* getNewNDMaterialST(int classTag);
    virtual Cosserat3DMaterial* getNewCosserat3DMaterial(int classTag);
    virtual Fiber* getNewFiber(int classTag);
    virtual ConvergenceTest* getNewConvergenceTest(int classTag);
    virtual LoadPattern* getNewLoadPattern(int classTag);
    virtual GroundMotion* getNewGroundMotion(int classTag);
    virtual TimeSeries* getNewTimeSeries(int classTag);
    virtual TimeSeriesIntegrator* getNewTimeSeriesIntegrator(int classTag);

    // Class tag 1 only: a zero Matrix, Vector or ID of the given shape.
    virtual Matrix* getPtrNewMatrix(int classTag, int noRows, int noCols);
    virtual Vector* getPtrNewVector(int classTag, int size);
    virtual ID* getPtrNewID(int classTag, int size);

    virtual ConstraintHandler* getNewConstraintHandler(int classTag);
    virtual DOF_Numberer* getNewNumberer(int classTag);
    virtual AnalysisModel* getNewAnalysisModel(int classTag);
    virtual EquiSolnAlgo* getNewEquiSolnAlgo(int classTag);
    virtual LineSearch* getNewLineSearch(int classTag);
    virtual DomainDecompAlgo* getNewDomainDecompAlgo(int classTag);
    virtual StaticIntegrator* getNewStaticIntegrator(int classTag);
    virtual TransientIntegrator* getNewTransientIntegrator(int classTag);
    virtual IncrementalIntegrator* getNewIncrementalIntegrator(int classTag);

    virtual LinearSOE* getNewLinearSOE(int classTagSOE, int classTagSolver);
    virtual LinearSOESolver* getNewLinearSolver() { return lastLinearSolver; }
    virtual DDLinearSOE* getPtrNewDDLinearSOE(int classTagSOE, int classTagDDSolver);
    virtual DomainSolver* getNewDomainSolver() { return lastDomainSolver; }
    virtual DomainDecompositionAnalysis* getNewDomainDecompAnalysis(int classTag, Subdomain& theSubdomain);
    virtual Subdomain* getSubdomainPtr(int tag);

    virtual MaterialParameter* getNewMaterialParameterPtr();
    virtual new_template::ElasticState* getNewElasticStatePtr(int classTag);
    virtual new_template::YieldFunction* getNewYieldFunctionPtr(int classTag);
    virtual new_template::PlasticFlow* getNewPlasticFlowPtr(int classTag);
    virtual new_template::ScalarEvolution* getNewScalarEvolutionPtr(int classTag);
    virtual new_template::TensorEvolution* getNewTensorEvolutionPtr(int classTag);
    virtual YieldSurface* getYieldSurfacePtr(int classTag);
    virtual PotentialSurface* getPotentialSurfacePtr(int classTag);
    virtual EvolutionLaw_S* getEL_S(int classTag);
    virtual EvolutionLaw_T* getEL_T(int classTag);
    virtual CrdTransf* getNewCrdTransf(int classTag);

private:
    LinearSOESolver* lastLinearSolver = nullptr;
    DomainSolver* lastDomainSolver = nullptr;
};

// The broker that the restart command hands to the model; it lives for the
// whole run.
extern FEM_ObjectBroker the_serialize_broker;

#endif
