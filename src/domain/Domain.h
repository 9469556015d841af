#ifndef VESK_DOMAIN_DOMAIN_H
#define VESK_DOMAIN_DOMAIN_H

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/ActiveDomain.h"
#include "domain/DomainIterators.h"
#include "domain/Physical_Group_Container.h"
#include "numerics/Vector.h"

class AccelerationField;
class Channel;
class FEM_ObjectBroker;
class ID;
class Damping;
class DomainComponent;
class Element;
class Graph;
class ElementalLoad;
class InclinePlaneWaveField;
class LoadPattern;
class MP_Constraint;
class MultiSupportPattern;
class NodalLoad;
class Node;
class RandomField;
class RandomVariable;
class SP_Constraint;
class SectionForceDeformation;
class SectionRepres;
class WaveField;
class UniaxialMaterial;
class NDMaterial;
class NDMaterialLT;
class NDMaterialST;
class Cosserat3DMaterial;

// 1 static, 2 transient, 3 eigen, 4 and 5 the subdomain variants; 0 not set.
using VESK_analysis_type = int;

// The model container: nodes, elements, materials, sections, load patterns,
// constraints, damping objects and acceleration fields in tag-keyed
// containers (the Domain owns what they hold), stores of wave fields,
// random variables and random fields (owned), polynomial-chaos tables (held,
// not owned), and named
// groups.
// It keeps the analysis clock and a change stamp, applies the loads of a time,
// updates, commits and reverts the model, and forms support reactions.
// Every refused add prints its message, leaves the Domain as it was and
// returns false or -1; a user's mistake never ends the process.
class Domain {
public:
    Domain();
    // Starting capacities of the containers, in this order: nodes, elements,
    // single-point and multi-point constraints, load patterns, uniaxial, 3-D,
    // index-notation and single-precision materials, sections, section
    // representations, multi-support patterns, acceleration fields, dampings.
    // This Domain also holds acceleration field 0 (no acceleration) and a
    // Rayleigh damping 0 with no factors.
    Domain(int nodes, int elements, int sps, int mps, int loadPatterns, int uniaxialMaterials,
           int ndMaterials, int ndMaterialLTs, int ndMaterialSTs, int sections, int sectionRepresents,
           int multipleSupports, int accelerationFields, int dampings);
    virtual ~Domain();
    Domain(const Domain&) = delete;
    Domain& operator=(const Domain&) = delete;

    // ---------------------------------------------------------- adding
    virtual bool addElement(Element* element);
    // The elements added, since the last call, on a node that moves (a
    // velocity or an acceleration of its own, after a transient run): their
    // mass joins a moving body (TiedDofs::joinAddedMasses). The list is
    // handed over and emptied; a model read from a restart file starts it
    // empty (its elements moved with their nodes when it was saved).
    std::vector<int> takeElementsAddedInMotion() { return std::exchange(addedInMotion, {}); }
    // True, after the refusal addElement gives, when an element has the
    // number: for a command that would make parts of the element (a shell's
    // section) before it has the element to add. `type` is the statement's.
    bool refusesTakenElementNumber(int tag, const std::string& type);
    virtual bool addNode(Node* node);
    virtual bool addSP_Constraint(SP_Constraint* sp);
    virtual bool addMP_Constraint(MP_Constraint* mp);
    virtual bool addLoadPattern(LoadPattern* pattern);
    virtual bool addSP_Constraint(SP_Constraint* sp, int patternTag);
    virtual bool addNodalLoad(NodalLoad* load, int patternTag);
    virtual bool addElementalLoad(ElementalLoad* load, int patternTag);
    virtual int addAccelerationField(AccelerationField* field);
    virtual int addDamping(Damping* damping);

    // Materials, sections and multi-support patterns are held as tagged
    // objects; the typed front ends convert where the caller sees the class.
    // Each returns 0, or -1 after its message when the tag is taken or the
    // container refuses the object (which then stays with the caller).
    template <class M>
    int addUniaxialMaterial(M& material) {
        return addMaterialLike(UniaxialMaterials, &material, "material", "uniaxial material");
    }
    template <class M>
    int addNDMaterial(M& material) {
        return addMaterialLike(NDMaterials, &material, "material", "three-dimensional material");
    }
    template <class M>
    int addNDMaterialLT(M& material) {
        return addMaterialLike(NDMaterialLTs, &material, "material", "three-dimensional material");
    }
    template <class M>
    int addPlaneStressMaterial(M& material) {
        return addMaterialLike(NDMaterials, &material, "material", "plane-stress material");
    }
    template <class M>
    int addNDMaterialST(M& material) {
        return addMaterialLike(NDMaterialSTs, &material, "material", "three-dimensional material");
    }
    template <class M>
    int addCosserat3DMaterial(M& material) {
        return addMaterialLike(NDMaterialLTs, &material, "material", "Cosserat material");
    }
    template <class S>
    int addSection(S& section) {
        return addMaterialLike(Sections, &section, "section", "section");
    }
    template <class S>
    int addSectionRepres(S& repres) {
        return addToContainer(SectionRepresents, &repres,
                              "Domain::addSectionRepres - failed to add SectionRepres\n");
    }
    template <class P>
    int addMultipleSupport(P& pattern) {
        return addToContainer(MultipleSupports, &pattern,
                              "Domain::MultiSupportPattern - failed to add MultiSupportPattern:\n ");
    }

    // ---------------------------------------------------------- removing
    // The caller owns what is returned; null when nothing is found.
    virtual Element* removeElement(int tag);
    virtual Node* removeNode(int tag);
    virtual AccelerationField* removeAccelerationField(int tag);
    virtual Damping* removeDamping(int tag);
    virtual SP_Constraint* removeSP_Constraint(int tag);
    virtual SP_Constraint* removeSP_Constraint(int nodeTag, int dof, int patternTag);
    virtual SP_Constraint* removeSP_Constraint(int tag, int patternTag);
    virtual MP_Constraint* removeMP_Constraint(int tag);
    virtual int removeMP_Constraints(int nodeTag);
    virtual LoadPattern* removeLoadPattern(int tag);
    virtual NodalLoad* removeNodalLoad(int tag, int patternTag);
    virtual ElementalLoad* removeElementalLoad(int tag, int patternTag);
    virtual int remove_dynamic_load_patterns();
    template <class M = UniaxialMaterial>
    M* removeUniaxialMaterial(int tag) { return static_cast<M*>(takeOut(UniaxialMaterials, tag)); }
    template <class M = NDMaterial>
    M* removeNDMaterial(int tag) { return static_cast<M*>(takeOut(NDMaterials, tag)); }
    template <class M = NDMaterialLT>
    M* removeNDMaterialLT(int tag) { return static_cast<M*>(takeOut(NDMaterialLTs, tag)); }
    template <class M = NDMaterialST>
    M* removeNDMaterialST(int tag) { return static_cast<M*>(takeOut(NDMaterialSTs, tag)); }
    template <class S = SectionForceDeformation>
    S* removeSection(int tag) { return static_cast<S*>(takeOut(Sections, tag)); }
    template <class S = SectionRepres>
    S* removeSectionRepres(int tag) { return static_cast<S*>(takeOut(SectionRepresents, tag)); }

    // ---------------------------------------------------------- finding
    virtual Element* getElement(int tag);
    virtual Node* getNode(int tag);
    virtual AccelerationField* getAccelerationField(int tag);
    virtual Damping* getDamping(int tag);
    virtual SP_Constraint* getSP_Constraint(int tag);
    virtual MP_Constraint* getMP_Constraint(int tag);
    virtual LoadPattern* getLoadPattern(int tag);
    template <class M = UniaxialMaterial>
    M* getUniaxialMaterial(int tag) { return static_cast<M*>(component(UniaxialMaterials, tag)); }
    template <class M = NDMaterial>
    M* getNDMaterial(int tag) { return static_cast<M*>(component(NDMaterials, tag)); }
    // Index-notation and Cosserat materials share one store and one tag
    // space; each look-up answers only a material of its own kind (by class
    // tag, before any cast) and null for the other kind.
    template <class M = NDMaterialLT>
    M* getNDMaterialLT(int tag) {
        TaggedObject* found = component(NDMaterialLTs, tag);
        return isCosseratMaterial(found) ? nullptr : static_cast<M*>(found);
    }
    template <class M = Cosserat3DMaterial>
    M* getCosserat3DMaterial(int tag) {
        TaggedObject* found = component(NDMaterialLTs, tag);
        return isCosseratMaterial(found) ? static_cast<M*>(found) : nullptr;
    }
    static bool isCosseratMaterial(TaggedObject* material);
    template <class M = NDMaterialST>
    M* getNDMaterialST(int tag) { return static_cast<M*>(component(NDMaterialSTs, tag)); }
    template <class S = SectionForceDeformation>
    S* getSection(int tag) { return static_cast<S*>(component(Sections, tag)); }
    template <class S = SectionRepres>
    S* getSectionRepres(int tag) { return static_cast<S*>(component(SectionRepresents, tag)); }
    template <class P = MultiSupportPattern>
    P* getMultipleSupport(int tag) { return static_cast<P*>(component(MultipleSupports, tag)); }

    // Each resets and hands out the one iterator of its kind that the Domain
    // owns: a second call of the same kind restarts the first walk.
    virtual ElementIter& getElements();
    // The elements in the order getElements() walks them, made again after
    // an element was added or removed.
    const std::vector<Element*>& elementsInOrder();
    virtual NodeIter& getNodes();
    virtual SP_ConstraintIter& getSPs();
    virtual MP_ConstraintIter& getMPs();
    virtual LoadPatternIter& getLoadPatterns();
    virtual SP_ConstraintIter& getDomainAndLoadPatternSPs();
    template <class M = UniaxialMaterial>
    TaggedIter<M> getUniaxialMaterials() { return walk<M>(UniaxialMaterials); }
    template <class M = NDMaterial>
    TaggedIter<M> getNDMaterials() { return walk<M>(NDMaterials); }
    template <class M = NDMaterialLT>
    TaggedIter<M> getNDMaterialLTs() { return walk<M>(NDMaterialLTs); }
    template <class M = NDMaterialST>
    TaggedIter<M> getNDMaterialSTs() { return walk<M>(NDMaterialSTs); }
    template <class F = AccelerationField>
    TaggedIter<F> getAccelerationFields() { return walk<F>(AccelerationFields); }
    template <class S = SectionForceDeformation>
    TaggedIter<S> getSections() { return walk<S>(Sections); }

    virtual int getNumElements() const;
    virtual int getNumNodes() const;
    virtual int getNumSPs() const;
    virtual int getNumMPs() const;
    virtual int getNumLoadPatterns() const;

    int getMaxElementsTag() const { return maxTags[Elements]; }
    int getMaxNodesTag() const { return maxTags[Nodes]; }
    int getMaxUniaxialMaterialsTag() const { return maxTags[UniaxialMaterials]; }
    int getMaxNDMaterialsTag() const { return maxTags[NDMaterials]; }
    int getMaxNDMaterialLTsTag() const { return maxTags[NDMaterialLTs]; }
    int getMaxNDMaterialSTsTag() const { return maxTags[NDMaterialSTs]; }
    int getMaxSectionsTag() const { return maxTags[Sections]; }
    int getMaxSectionRepresentsTag() const { return maxTags[SectionRepresents]; }
    int getMaxMultipleSupportsTag() const { return maxTags[MultipleSupports]; }
    int getMaxAccelerationFieldsTag() const { return maxTags[AccelerationFields]; }
    int getMaxDampingsTag() const { return maxTags[Dampings]; }
    int getMaxSPsTag() const { return maxTags[SPs]; }
    int getMaxMPsTag() const { return maxTags[MPs]; }
    int getMaxLoadPatternsTag() const { return maxTags[LoadPatterns]; }

    // The smallest and largest x, y and z of the nodes added since the
    // model was built or cleared.
    const Vector& getPhysicalBounds() const { return physicalBounds; }

    // Deletes every node, element, material, acceleration field, damping,
    // constraint, load pattern and wave field; sections, section
    // representations, multi-support patterns, the other stores and the
    // groups stay. The largest
    // tags keep counting from the old model.
    virtual void clearAll();
    // Empties the model as clearAll does, for a process about to end: the
    // elements, nodes, materials, constraints and the load patterns' loads,
    // whose destructors only free memory, are not deleted one by one but left
    // to the end of the process (numerics/LeftToExit.h). What clearAll
    // deletes besides them (load patterns, which may close their files,
    // acceleration fields, dampings, wave fields, random variables and
    // fields, tables) is deleted as there.
    void clearAllAtExit();
    // How many times the model was cleared, by clearAll or by a restart file
    // whose model took its place: whoever keeps a description of the model
    // (the result file's mesh) sees by it that the model described is gone.
    int getClearCount() const { return clearings; }
    virtual void Print(std::ostream& s, int flag = 0);

    // ---------------------------------------------------------- clock and state
    virtual double getCurrentTime() const { return currentTime; }
    virtual double getcommittedTime() const { return committedTime; }
    double getDeltaT() const { return dT; }
    virtual int getCommitTag() const { return commitTag; }
    virtual void setCommitTag(int tag) { commitTag = tag; }
    virtual void setCurrentTime(double time);
    virtual void setCommittedTime(double time);
    // The time at which the runs of the current stage began: 0, or the time a
    // run was started from (a transient run that continues a saved one). A
    // load added again in a stage that began later than 0, to go on where a
    // held copy of it stopped, applies the change of its series since that
    // time, none at it, and is not counted twice (LoadPattern::Growth).
    void setStageStartTime(double time) { stageStartTime = time; }
    double getStageStartTime() const { return stageStartTime; }
    // The references of the last step the relative convergence tests
    // measured (unbalance, increment, energy): a step of a later run or stage
    // that starts in equilibrium is measured against them. A new model
    // starts without.
    double* lastStepReferences() { return stepReferences; }

    virtual void applyLoad(double time);
    // As applyLoad, with the loads of the patterns for which `applies` is
    // true alone (the others add nothing); constraints as applyLoad.
    void applyLoadOf(double time, const std::function<bool(LoadPattern&)>& applies);
    virtual void setLoadConstant();
    virtual int initialize();
    // Applies the loads of the time, then updates; the first failure of the
    // two is returned (the increment is not used).
    virtual int update(double time, double dT);
    virtual int update();
    // Commits every node and element; -1 when any of them failed. Then the
    // watch of committed steps, when one is set.
    virtual int commit();
    // Commits every node, with the external forces formed first (below);
    // the number of nodes that failed.
    int commitNodes();
    // The external force at every node that its input energy counts the
    // work of, besides its nodal loads (Node::externalForceShare): each
    // element's loads (Element::getAppliedLoads) on its nodes and, where a
    // constraint drives a DOF (a prescribed value, an imposed motion), the
    // force of its support there. The reactions of the last computation of
    // them (getReactionDofs) stay as they were. Gives the driven DOFs (node,
    // DOF counted from 0).
    std::vector<std::pair<int, int>> formNodalExternalForces();
    // At the start of a static run: each node's committed external force is
    // the force its elements' state holds there (their resisting forces with
    // their loads added back: the forces of their stresses and of their
    // strains), the external force the start is in balance with. The run's
    // first step then counts the work of the loads from the balance it
    // starts from: a load the state already carries (an initial stress that
    // a load of the stage's start holds), a support the stage drives, a
    // load taken away at the stage's start, alike.
    void takeExternalForcesOfStart();
    // What is to be told of every committed step (the state of the model as a
    // run moves it, not only as it ends): called after each commit that
    // succeeded; an empty function for none. Each watch has a slot of its
    // own, so that setting one leaves the others.
    enum class CommitWatch { fluidTension, loadCaseLinearity };
    void setCommitWatch(CommitWatch slot, std::function<void(Domain&)> watch) {
        commitWatches[static_cast<std::size_t>(slot)] = std::move(watch);
    }
    virtual int revertToLastCommit();
    virtual int revertToStart();
    virtual int zeroDisplacements();

    virtual void domainChange()
    {
        domainChangedFlag = true;
        ++modelChanges;
    }
    // Counts every change of the model's objects (a node, element, support,
    // tie, damping or constrained load pattern added or removed, the model
    // cleared): a reader that remembers it knows that nothing of these
    // changed while it stays the same.
    std::uint64_t getChangeCount() const { return modelChanges; }
    virtual int hasDomainChanged();
    virtual void setDomainChangeStamp(int stamp) { changeStamp = stamp; }

    // Set by the solid-fluid interaction run and never cleared (wiping the
    // model keeps it): while it is set, the bricks apply surface pressure
    // loads with factor 1.0 instead of the load factor.
    void setSolidFluidInteraction() { solidFluidInteraction = true; }
    bool hasSolidFluidInteraction() const { return solidFluidInteraction; }

    // Hands the eight values to the class-wide integration settings of the
    // index-notation and the single-precision 3-D materials; -1 when either
    // family refused the method. The materials register their setters (the
    // model library does not depend on the material library).
    using IntegrationMethodSetter = bool (*)(int, double, double, int, double, int, double, double);
    static void setIntegrationMethodSetters(IntegrationMethodSetter forLT, IntegrationMethodSetter forST);
    // Each material family registers its own setter when it is part of the
    // program; a family that is not built has no materials to configure.
    static void setIntegrationMethodSetterLT(IntegrationMethodSetter forLT);
    static void setIntegrationMethodSetterST(IntegrationMethodSetter forST);
    virtual int setConstitutiveIntegrationMethod(int method, double f_relative_tol,
                                                 double stress_relative_tol, int n_max_iterations,
                                                 double allowed_subincrement, int line_search_max_iter,
                                                 double line_search_beta, double line_search_eta);
    // The eight settings of the last call that both families accepted (none
    // before the first). No material's restart record holds them, so the
    // restart files carry them for the run that restarts.
    struct IntegrationValues {
        int method = 0;
        double f_relative_tol = 0.0;
        double stress_relative_tol = 0.0;
        int n_max_iterations = 0;
        double allowed_subincrement = 0.0;
        int line_search_max_iter = 0;
        double line_search_beta = 0.0;
        double line_search_eta = 0.0;
        bool operator==(const IntegrationValues&) const = default;
    };
    static const std::optional<IntegrationValues>& getIntegrationValues() { return integrationValues; }
    // None given since the model was cleared: a restart file read next
    // brings back its own.
    static void forgetIntegrationValues()
    {
        integrationValues.reset();
        integrationValuesRestored = false;
    }
    // Whether the settings in place came from a restart file (set once the
    // file's settings are taken) rather than from a statement of the run,
    // which a restart file read later does not replace.
    static bool integrationValuesFromRestartFile() { return integrationValuesRestored; }
    static void noteIntegrationValuesFromRestartFile() { integrationValuesRestored = integrationValues.has_value(); }

    // 0, or -1 after a message when the element, node or damping is missing
    // or the element refuses the damping.
    virtual int setDampingFactorsforElement(int elementTag, int dampingTag);
    virtual int setDampingFactorsforNode(int nodeTag, int dampingTag);

    virtual int formElementsSharedPerNode();
    // True while every node's list of connected elements holds the elements
    // of the model as they are (formed since the last element was added or
    // removed).
    bool elementsSharedPerNodeCurrent() const { return elementsSharedCurrent; }
    // The reactions at the held DOFs. Flag 0 forms the static part, the
    // loads against the forces through the elements: after a transient run
    // (the last run's kind) those forces hold the elements' damping that
    // acts between their nodes (Element::addDampingThroughElement) with
    // their resisting forces; the inertia and the damping proportional to
    // the masses stay out. The other flags are those of
    // Node::resetReactionForce and Element::addResistingForceToNodalReaction.
    virtual int calculateNodalReactions(int flag);
    // The DOFs (node, DOF counted from 0) whose reactions the last
    // calculateNodalReactions formed: those a constraint held then, in node,
    // then DOF order. Empty before the first and after clearAll. A node's reaction
    // at any other DOF is no force of a support.
    const std::vector<std::pair<int, int>>& getReactionDofs() const { return reactionDofs; }
    // The DOFs of reactions the nodes hold from elsewhere (a restart file
    // that kept the saving run's), in node order.
    void keepReactionDofs(std::vector<std::pair<int, int>> dofs) { reactionDofs = std::move(dofs); }
    virtual int removeStrainFromElement(int elementTag);
    virtual int removeDisplacementFromNode(int nodeTag);

    // Kept for the analysis model, which forwards these; they do nothing.
    virtual int newStep(double) { return 0; }
    virtual int setDeltaLambda(double) { return 0; }
    virtual int newForwardStep(Vector, double, int) { return 0; }
    virtual int newAdjointStep(Vector, double, int) { return 0; }
    virtual int setTargetNodeDOF(Vector, Vector) { return 0; }
    virtual int setDRMNode(Vector) { return 0; }
    virtual int hasInternalNode(int) { return 0; }
    virtual int eigenAnalysis(int) { return 0; }

    // ---------------------------------------------------------- graphs
    // Vertices are the elements (or nodes) in tag order, numbered from 0;
    // edges join elements sharing a node (nodes sharing an element). Built on
    // request and kept until a change is consumed by hasDomainChanged(); the
    // Domain owns them.
    virtual Graph* getElementGraph();
    virtual Graph* getNodeGraph();
    virtual int buildEleGraph(Graph* graph);
    virtual int buildNodeGraph(Graph* graph);

    virtual void set_analysis_type(VESK_analysis_type type) { analysisType = type; }
    virtual VESK_analysis_type get_analysis_type() const { return analysisType; }
    // True while a static run steps the model (from its start to its last
    // step): elements whose static equations differ from those of motion
    // without inertia and damping (a u-p-U brick carries a static load
    // drained) form them then.
    void setStaticRunActive(bool active) { staticRunActive = active; }
    bool isStaticRunActive() const { return staticRunActive; }

    // ---------------------------------------------------------- the record
    // Defined in DomainRecord.cpp. The Domain's own record: a header, the
    // committed time, then a table of class tags and the records of the
    // nodes, elements, constraints and load patterns. The commit tag (send)
    // or 0 (receive) on success, else negative.
    int sendSelf(int commitTag, Channel& channel);
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker);
    // A model read from a record and not in use yet: a restart file's model
    // is read whole before it takes the place of the model in use, so that a
    // damaged file leaves that model as it was.
    struct StagedModel;
    struct DropStaged {
        void operator()(StagedModel* staged) const;
    };
    using Staged = std::unique_ptr<StagedModel, DropStaged>;
    // Reads a record (commit tag 0) into objects that no model holds; null
    // after a message when the record is damaged or holds what the Domain
    // would refuse (a tag twice, an element on a node it does not hold).
    Staged receiveStaged(Channel& channel, FEM_ObjectBroker& broker);
    // Puts the staged model in place of the model in use; the random
    // variables and fields and their product tables stay. 0, or -3 after a
    // message when an object was refused: the model is then emptied.
    int adoptStaged(Channel& channel, StagedModel& staged);
    // The DOF count of the staged model's node `tag`, or -1 when it holds
    // no such node.
    static int stagedNodeDofs(const StagedModel& staged, int tag);
    // The tags of the staged elements whose records hold plastic energy
    // totals counted by the older rules, in the order read.
    static const std::vector<int>& stagedOlderPlasticEnergies(const StagedModel& staged);
    // Gives the staged elements the displacements they count from
    // (Element::setActivationDisplacements), one row per element tag, each
    // node's DOFs in node order. An empty text, or what makes the rows none
    // that a saved model holds (an element given twice or not held, or a
    // row of another length than its nodes' DOFs), nothing then given.
    static std::string stageActivations(StagedModel& staged,
                                        const std::vector<std::pair<int, std::vector<double>>>& rows);

    // ---------------------------------------------------------- stores
    using ProductTable = std::unordered_map<int, std::vector<int>>;
    // Wave fields: the Domain owns what it stores and destroys it at removal
    // (when the caller drops what remove returns) and when the model is
    // cleared. The deleter comes with the object, from the library that made
    // it. add takes the field and returns 1, or returns -1 after a message
    // when the tag is taken and leaves the field with the caller; get returns
    // the field (still the Domain's) and remove hands it back to the caller,
    // both null after a message for an absent tag.
    template <class T>
    using Owned = std::unique_ptr<T, void (*)(T*)>;
    virtual int addWaveField(int tag, Owned<WaveField>& field);
    virtual WaveField* getWaveField(int tag);
    virtual Owned<WaveField> removeWaveField(int tag);
    virtual int addInclineWaveField(int tag, Owned<InclinePlaneWaveField>& field);
    virtual InclinePlaneWaveField* getInclineWaveField(int tag);
    virtual Owned<InclinePlaneWaveField> removeInclineWaveField(int tag);
    // Every stored field by tag, for reading: the fields stay the Domain's
    // (add and remove are the only ways in and out).
    virtual const std::unordered_map<int, Owned<WaveField>>* getWaveFields() const { return &waveFields; }
    virtual const std::unordered_map<int, Owned<InclinePlaneWaveField>>* getInclineWaveFields() const {
        return &inclineWaveFields;
    }
    // Other pointer stores: add returns 1, or -1 when the tag is taken; get
    // and remove return null after a message for an absent tag.
    virtual int addRandomVariable(int tag, RandomVariable* variable);
    virtual RandomVariable* getRandomVariable(int tag);
    virtual RandomVariable* removeRandomVariable(int tag);
    virtual std::unordered_map<int, RandomVariable*>* getRandomVariables() { return &randomVariables; }
    // The random variables the model accepted are the model's: clearing the
    // model destroys them through this function, which the library that
    // makes them sets (without one they are only let go).
    static void setRandomVariableDeleter(void (*deleter)(RandomVariable*)) { randomVariableDeleter = deleter; }
    // The same for the random fields the model accepted.
    static void setRandomFieldDeleter(void (*deleter)(RandomField*)) { randomFieldDeleter = deleter; }
    virtual int addRandomField(int tag, RandomField* field);
    virtual RandomField* getRandomField(int tag);
    virtual RandomField* removeRandomField(int tag);
    virtual std::unordered_map<int, RandomField*>* getRandomFields() { return &randomFields; }
    virtual int addTripleProduct(int tag, ProductTable* table);
    virtual ProductTable* getTripleProduct(int tag);
    virtual ProductTable* removeTripleProduct(int tag);
    virtual std::unordered_map<int, ProductTable*>* getTripleProducts() { return &tripleProducts; }
    virtual int addDoubleProduct(int tag, ProductTable* table);
    virtual ProductTable* getDoubleProduct(int tag);
    virtual ProductTable* removeDoubleProduct(int tag);
    virtual std::unordered_map<int, ProductTable*>* getDoubleProducts() { return &doubleProducts; }
    // Vector stores (copies): add returns 1, or -1 when the tag is taken; get
    // and remove of an absent tag print a message and return an empty vector.
    virtual int addResponsePCSelfDoubleProduct(int tag, std::vector<int>& values);
    virtual std::vector<int> getResponsePCSelfDoubleProduct(int tag);
    virtual std::vector<int> removeResponsePCSelfDoubleProduct(int tag);
    virtual ProductTable* getResponsePCSelfDoubleProducts() { return &responsePCSelfDoubleProducts; }
    virtual int addTripleProduct_PC1Variance(int tag, std::vector<int>& values);
    virtual std::vector<int> getTripleProduct_PC1Variance(int tag);
    virtual std::vector<int> removeTripleProduct_PC1Variance(int tag);
    virtual ProductTable* getTripleProducts_PC1Variances() { return &tripleProductPC1Variances; }
    virtual int addTripleProduct_basesize(int tag, std::vector<int>& values);
    virtual std::vector<int> getTripleProduct_basesize(int tag);
    virtual std::vector<int> removeTripleProduct_basesize(int tag);
    virtual ProductTable* getTripleProducts_basesizes() { return &tripleProductBaseSizes; }
    virtual int addSobolSensitivityDimensionGroup(int tag, std::vector<int>& values);
    virtual std::vector<int> getSobolSensitivityDimensionGroup(int tag);
    virtual ProductTable* getSobolSensitivityDimensionGroups() { return &sobolDimensionGroups; }

    // ---------------------------------------------------------- named groups
    // Kind "node" or "element"; any other kind does nothing. Each returns 0,
    // or -1 when it did nothing (an unknown kind, or the group's refusal).
    virtual int define_physical_group(std::string name, std::string kind);
    virtual int remove_physical_group(std::string name, std::string kind);
    virtual int add_item_to_physical_group(std::string name, std::string kind, std::vector<int> tags);
    virtual int add_item_to_physical_group(std::string name, std::string kind, std::set<int> tags);
    virtual int print_physical_group(std::string name, std::string kind);
    virtual std::set<int> get_physical_group(std::string name, std::string kind);
    virtual int check_physical_group_item(std::string kind, int tag);
    Physical_Group_Container& getNodeGroups() { return nodeGroups; }
    Physical_Group_Container& getElementGroups() { return elementGroups; }

    // ---------------------------------------------------------- other operations
    int recvNode(Node* node);
    int resetMultipleSupport(int);
    int getOutsideNode(int);

private:
    enum Store {
        Elements, Nodes, UniaxialMaterials, NDMaterials, NDMaterialLTs, NDMaterialSTs, Sections,
        SectionRepresents, MultipleSupports, AccelerationFields, Dampings, SPs, MPs, LoadPatterns,
        NumStores
    };
    explicit Domain(const std::array<int, NumStores>& initialSizes);

    // Texts around the tag of the two refusals of an add.
    struct Messages {
        const char* takenBefore;
        const char* takenAfter;
        const char* refusedBefore;
        const char* refusedAfter;
    };
    bool addModelComponent(Store store, DomainComponent* object, const Messages& messages);
    // A material or a section: a number taken is refused in the words of
    // the statement (`what`, "material"), naming the store (`kind`,
    // "uniaxial material").
    int addMaterialLike(Store store, TaggedObject* object, const char* what, const char* kind);
    // The kind of each three-dimensional or plane-stress material's number,
    // as its refusal of a second material names it.
    std::unordered_map<int, std::string> materialKinds;
    int addToContainer(Store store, TaggedObject* object, const char* refusedMessage);
    TaggedObject* component(Store store, int tag);
    TaggedObject* takeOut(Store store, int tag);
    template <class M>
    TaggedIter<M> walk(Store store) {
        TaggedIter<M> iter(*containers[store]);
        iter.reset();
        return iter;
    }
    void raiseMax(Store store, int tag);
    void resetPhysicalBounds();
    Physical_Group_Container* groupsOf(const std::string& kind);

    double currentTime = 0.0;
    double committedTime = 0.0;
    double stageStartTime = 0.0;
    double dT = 0.0;
    double stepReferences[3] = {0.0, 0.0, 0.0};
    VESK_analysis_type analysisType = 0;
    bool staticRunActive = false;
    int changeStamp = 0;
    std::uint64_t modelChanges = 0;
    // Counts the additions and removals of elements (and clearings), which
    // the list of elementsInOrder() follows.
    std::uint64_t elementChanges = 0;
    std::uint64_t orderedAtChange = ~std::uint64_t{0};
    std::vector<Element*> orderedElements;
    std::vector<int> addedInMotion;
    bool domainChangedFlag = false;
    bool elementGraphBuilt = false;
    bool nodeGraphBuilt = false;
    bool elementsSharedCurrent = false;
    // The elements at the nodes the reactions were last formed at (both in
    // ascending tags), as the elements stood at reactionElementsAt.
    std::vector<int> reactionHeldTags, reactionElementTags;
    std::uint64_t reactionElementsAt = ~std::uint64_t{0};
    std::vector<std::pair<int, int>> reactionDofs;
    // The patterns whose loads the last applyLoad formed, by tag.
    std::vector<int> patternsInLoads;
    std::unique_ptr<Graph> elementGraph;
    std::unique_ptr<Graph> nodeGraph;
    int commitTag = 0;
    int lastChannelTag = 0;
    int clearings = 0;
    Vector physicalBounds;

    std::array<std::unique_ptr<TaggedObjectStorage>, NumStores> containers;
    std::array<int, NumStores> maxTags{};

    std::unique_ptr<SingleDomEleIter> theElementIter;
    std::unique_ptr<SingleDomNodIter> theNodeIter;
    std::unique_ptr<SingleDomSP_Iter> theSPIter;
    std::unique_ptr<SingleDomMP_Iter> theMPIter;
    std::unique_ptr<SingleDomLoadPatternIter> theLoadPatternIter;
    std::unique_ptr<SingleDomAllSP_Iter> allSPIter;

    std::unordered_map<int, Owned<WaveField>> waveFields;
    std::unordered_map<int, Owned<InclinePlaneWaveField>> inclineWaveFields;
    std::unordered_map<int, RandomVariable*> randomVariables;
    static inline void (*randomVariableDeleter)(RandomVariable*) = nullptr;
    std::unordered_map<int, RandomField*> randomFields;
    static inline void (*randomFieldDeleter)(RandomField*) = nullptr;
    std::unordered_map<int, ProductTable*> tripleProducts;
    std::unordered_map<int, ProductTable*> doubleProducts;
    ProductTable responsePCSelfDoubleProducts;
    ProductTable tripleProductPC1Variances;
    ProductTable tripleProductBaseSizes;
    ProductTable sobolDimensionGroups;

    Physical_Group_Container nodeGroups{"NODE"};
    Physical_Group_Container elementGroups{"ELEMENT"};

    bool solidFluidInteraction = false;
    std::array<std::function<void(Domain&)>, 2> commitWatches;
    static IntegrationMethodSetter integrationSetterLT;
    static IntegrationMethodSetter integrationSetterST;
    static inline std::optional<IntegrationValues> integrationValues;
    static inline bool integrationValuesRestored = false;

    // The parts of receiving a record (DomainRecord.cpp).
    int receiveHead(Channel& channel, FEM_ObjectBroker& broker, StagedModel& staged);
    int receiveObjects(int commitTag, Channel& channel, FEM_ObjectBroker& broker, StagedModel& staged);
    void setLargestTags(const ID& header);
};

std::ostream& operator<<(std::ostream& s, Domain& domain);

#endif
