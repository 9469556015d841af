// The Domain's own record: the model's objects through a channel, and a
// model read from a record whole before it takes the place of the model in
// use (what restart files are made of, restart/RestartFile.h).
//
// Record: ID of 25 (header below), Vector of 1 (the committed time), then for
// the nodes, elements, single-point constraints, multi-point constraints and
// load patterns, in this order and only for a kind with at least one object,
// an ID of (class tag, database tag) pairs in container order followed by
// every object's own record.
// Header: [0] change stamp, [1..5] the five counts, [6..10] 0, [11..24] the
// largest tags of elements, nodes, uniaxial, 3-D, index-notation and
// single-precision materials, sections, section representations,
// multi-support patterns, acceleration fields, dampings, single-point and
// multi-point constraints and load patterns.

#include <cereal/details/helpers.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/RecordIO.h"
#include "domain/SP_Constraint.h"
#include "domain/Serialization_Channel.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

namespace {

constexpr int headerSize = 25;

// Texts and codes of one kind of object in the Domain's record.
struct Kind {
    const char* sendTableFailure;  // "Domain::send - channel failed to send the node ID\n"
    int sendTableCode;
    const char* sendName;  // "node with tag "
    int recordCode;
    const char* recvTableFailure;
    const char* createName;  // "node with classTag "
    // The object in the words of a script ("node", "element", "support",
    // "tie", "load"), for the line of a record that is refused.
    const char* recvFailure;
    const char* recvFailureEnd;
    const char* addFailure;
    const char* addFailureEnd;
    const char* quickName;
};

const Kind nodeKind{"Domain::send - channel failed to send the node ID\n", -2, "node with tag ", -7,
                    "Domain::recv - channel failed to recv the node ID\n", "node with classTag ",
                    "node", "",
                    "Domain::recv - could not add node with tag ", " into domain\n!", "node with tag "};
const Kind elementKind{"Domain::send - channel failed to send the element ID\n", -3, "element with tag ", -8,
                       "Domain::recv - channel failed to recv the Ele ID\n", "element with classTag ",
                       "element", "",
                       "Domain::recv - could not add Ele with tag ", " into domain!\n", "element with tag "};
const Kind spKind{"Domain::send - channel failed to send the SP_Constraint ID\n", -4, "SP_Constraint with tag ", -9,
                  "Domain::recv - channel failed to recv the SP_Constraints ID\n", "SP_Constraint with classTag ",
                  "support", "",
                  "Domain::recv - could not add SP_Constraint with tag ", " into domain!\n",
                  "SP_Constraint with tag "};
const Kind mpKind{"Domain::send - channel failed to send the MP_Constraint ID\n", -5, "MP_Constraint with tag ", -10,
                  "Domain::recv - channel failed to recv the MP_Constraints ID\n", "MP_Constraint with classTag ",
                  "tie", "",
                  "Domain::recv - could not add MP_Constraint with tag ", " into domain!\n",
                  "MP_Constraint with tag "};
const Kind patternKind{"Domain::send - channel failed to send the LoadPattern ID\n", -6, "LoadPattern with tag ", -11,
                       "Domain::recv - channel failed to recv the LoadPattern ID\n", "LoadPattern with classTag ",
                       "load", "",
                       "Domain::recv - could not add LoadPattern with tag ", " into the Domain\n",
                       "LoadPattern with tag"};

// Sends the table (when asked) and the records of one kind.
template <class T>
int sendKind(ComponentIter<T>& (*walk)(Domain&), Domain& domain, int count, bool withTable, int commitTag,
             Channel& channel, const Kind& kind) {
    if (count == 0) return 0;
    if (withTable) {
        ID table(2 * count);
        ComponentIter<T>& objects = walk(domain);
        int i = 0;
        while (T* object = objects()) {
            if (i + 1 >= table.size()) break;
            table(i++) = object->getClassTag();
            table(i++) = object->getDbTag();
        }
        if (channel.sendID(0, 0, table) < 0) {
            std::cerr << kind.sendTableFailure;
            return kind.sendTableCode;
        }
    }
    ComponentIter<T>& objects = walk(domain);
    while (T* object = objects()) {
        if (object->sendSelf(commitTag, channel) < 0) {
            std::cerr << "Domain::send - " << kind.sendName << object->getTag() << " failed in sendSelf\n";
            return kind.recordCode;
        }
    }
    return 0;
}

// Reads the table and the records of one kind into objects that no model
// holds yet; they join the Domain only when the whole file has been read.
template <class T>
int receiveKind(int count, std::vector<std::unique_ptr<T>>& into, T* (FEM_ObjectBroker::*make)(int),
                int commitTag, Channel& channel, FEM_ObjectBroker& broker, const Kind& kind,
                std::vector<int>* olderPlasticEnergies = nullptr) {
    if (count == 0) return 0;
    ID table;
    if (channel.receiveID(0, 0, table) < 0) {
        std::cerr << kind.recvTableFailure;
        return -2;
    }
    if (table.size() != 2 * count) {
        std::cerr << kind.recvTableFailure << "Domain::recv - the table holds " << table.size()
                  << " entries where the header announces " << count << " objects\n";
        return -2;
    }
    into.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int classTag = table(2 * i);
        const int dbTag = table(2 * i + 1);
        T* object = (broker.*make)(classTag);
        if (object == nullptr) {
            std::cerr << "Domain::recv - cannot create " << kind.createName << classTag << "\n";
            return -2;
        }
        into.emplace_back(object);
        object->setDbTag(dbTag);
        const int olderBefore = channel.olderPlasticEnergyRecords();
        if (object->receiveSelf(commitTag, channel, broker) < 0) {
            // The object named by its number where its record gave it, else
            // by its place among the file's objects of its kind.
            std::cerr << "The restart file's record of ";
            if (object->getTag() != 0)
                std::cerr << kind.recvFailure << " " << object->getTag();
            else
                std::cerr << "the " << kind.recvFailure << " at place " << i + 1 << " of its " << count << " "
                          << kind.recvFailure << (count == 1 ? "" : "s");
            std::cerr << " is refused (the line above says why)." << kind.recvFailureEnd << "\n";
            return -2;
        }
        // An element of the file counts from what the file keeps for it
        // (the classes' records say so too), never from the restored nodes
        // it joins.
        if constexpr (std::is_same_v<T, Element>) object->activationFromRecord();
        if (olderPlasticEnergies != nullptr && channel.olderPlasticEnergyRecords() != olderBefore)
            olderPlasticEnergies->push_back(object->getTag());
    }
    return 0;
}

// Reads the records of one kind into the objects the Domain holds (the
// reader knows the model is the one that was written).
template <class T>
int receiveInPlace(ComponentIter<T>& objects, int commitTag, Channel& channel, FEM_ObjectBroker& broker,
                   const Kind& kind) {
    while (T* object = objects()) {
        if (object->receiveSelf(commitTag, channel, broker) < 0) {
            std::cerr << "Domain::recv - " << kind.quickName << object->getTag() << " failed in receiveSelf\n";
            return kind.recordCode;
        }
        if constexpr (std::is_same_v<T, Element>) object->update();
    }
    return 0;
}

// What the Domain would refuse when the objects are added, checked while the
// model in use is still untouched: a tag held twice within a kind, or an
// element on a node that the file does not hold.
template <class T>
bool uniqueTags(const std::vector<std::unique_ptr<T>>& objects, const char* kind, std::set<int>& tags) {
    for (const auto& object : objects) {
        if (!tags.insert(object->getTag()).second) {
            std::cerr << "Domain::recv - the file holds " << kind << " " << object->getTag() << " twice\n";
            return false;
        }
    }
    return true;
}

bool consistent(const std::vector<std::unique_ptr<Node>>& nodes, const std::vector<std::unique_ptr<Element>>& elements,
                const std::vector<std::unique_ptr<SP_Constraint>>& sps,
                const std::vector<std::unique_ptr<MP_Constraint>>& mps,
                const std::vector<std::unique_ptr<LoadPattern>>& patterns) {
    std::set<int> nodeTags, elementTags, spTags, mpTags, patternTags;
    if (!uniqueTags(nodes, "node", nodeTags) || !uniqueTags(elements, "element", elementTags) ||
        !uniqueTags(sps, "SP_Constraint", spTags) || !uniqueTags(mps, "MP_Constraint", mpTags) ||
        !uniqueTags(patterns, "LoadPattern", patternTags))
        return false;
    for (const auto& element : elements) {
        // A damping name the element's record brought that no damping gives
        // would leave it undamped (an unknown stiffness: its mass term alone)
        // without a word.
        const std::string names =
            Element::unknownDampingNames(element->getDamping_stiffnesstype(), element->getDamping_type());
        if (!names.empty()) {
            std::cerr << "Domain::recv - the record of element " << element->getTag() << " holds " << names
                      << ": it is damaged\n";
            return false;
        }
        const ID& connected = element->getExternalNodes();
        for (int i = 0; i < connected.size(); ++i) {
            if (nodeTags.count(connected(i)) == 0) {
                std::cerr << "Domain::recv - element " << element->getTag() << " is on node " << connected(i)
                          << ", which the file does not hold\n";
                return false;
            }
        }
    }
    return true;
}

// The head of the record, the header and the committed time, in either
// direction.
void recordHead(RecordIO& r, ID& header, double& time) {
    const bool sending = r.sending();
    const char* headFailure = sending ? "Domain::send - channel failed to send the initial ID\n"
                                      : "Domain::recv - channel failed to recv the initial ID\n";
    r.failingWith(headFailure).id(header);
    if (!sending && r.ok() && header.size() != headerSize) {
        const std::string fault = headFailure + std::string("Domain::recv - the header holds ") +
                                  std::to_string(header.size()) + " entries instead of " +
                                  std::to_string(headerSize) + "\n";
        r.refuse(fault.c_str());
    }
    r.failingWith(sending ? "Domain::send - channel failed to send the time Vector\n"
                          : "Domain::send - channel failed to recv thetime Vector\n")
        .doubles(Wrap::no, time);
}

ComponentIter<Node>& nodesOf(Domain& d) { return d.getNodes(); }
ComponentIter<Element>& elementsOf(Domain& d) { return d.getElements(); }
ComponentIter<SP_Constraint>& spsOf(Domain& d) { return d.getSPs(); }
ComponentIter<MP_Constraint>& mpsOf(Domain& d) { return d.getMPs(); }
ComponentIter<LoadPattern>& patternsOf(Domain& d) { return d.getLoadPatterns(); }

}  // namespace

// ---------------------------------------------------------------- the record

int Domain::sendSelf(int cTag, Channel& channel) {
    commitTag = cTag;
    hasDomainChanged();

    const int counts[5] = {getNumNodes(), getNumElements(), getNumSPs(), getNumMPs(), getNumLoadPatterns()};
    ID header(headerSize);
    header(0) = changeStamp;
    for (int k = 0; k < 5; ++k) header(1 + k) = counts[k];
    const Store largest[14] = {Elements, Nodes, UniaxialMaterials, NDMaterials, NDMaterialLTs, NDMaterialSTs,
                               Sections, SectionRepresents, MultipleSupports, AccelerationFields, Dampings,
                               SPs, MPs, LoadPatterns};
    for (int k = 0; k < 14; ++k) header(11 + k) = maxTags[largest[k]];
    double time = committedTime;
    RecordIO head(channel, 0, commitTag, "");
    recordHead(head, header, time);
    if (!head.ok()) return head.result();

    const bool withTables = lastChannelTag != channel.getTag();
    lastChannelTag = channel.getTag();
    int result = sendKind<Node>(nodesOf, *this, counts[0], withTables, commitTag, channel, nodeKind);
    if (result == 0) result = sendKind<Element>(elementsOf, *this, counts[1], withTables, commitTag, channel, elementKind);
    if (result == 0) result = sendKind<SP_Constraint>(spsOf, *this, counts[2], withTables, commitTag, channel, spKind);
    if (result == 0) result = sendKind<MP_Constraint>(mpsOf, *this, counts[3], withTables, commitTag, channel, mpKind);
    if (result == 0)
        result = sendKind<LoadPattern>(patternsOf, *this, counts[4], withTables, commitTag, channel, patternKind);
    return result < 0 ? result : commitTag;
}

// A model read from a record and not yet in use: its header, its time and
// its objects, which no model holds.
struct Domain::StagedModel {
    ID header;
    int counts[5] = {0, 0, 0, 0, 0};
    double time = 0.0;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Element>> elements;
    std::vector<std::unique_ptr<SP_Constraint>> sps;
    std::vector<std::unique_ptr<MP_Constraint>> mps;
    std::vector<std::unique_ptr<LoadPattern>> patterns;
    std::vector<int> olderPlasticEnergies;  // tags of elements whose records the older rules counted
};

// The header and the time.
int Domain::receiveHead(Channel& channel, FEM_ObjectBroker& broker, StagedModel& staged) {
    double time = 0.0;
    RecordIO head(channel, broker, 0, 0, "");
    recordHead(head, staged.header, time);
    for (int k = 0; k < 5 && head.ok(); ++k) {
        staged.counts[k] = staged.header(1 + k);
        if (staged.counts[k] < 0 || staged.counts[k] > INT_MAX / 2) {
            const std::string fault =
                "Domain::recv - the header announces " + std::to_string(staged.counts[k]) + " objects of one kind\n";
            head.refuse(fault.c_str());
        }
    }
    if (!head.ok()) return -1;
    staged.time = time;
    return 0;
}

// Everything after the header and the time, read before the model in use is
// touched: a damaged file leaves that model as it was.
int Domain::receiveObjects(int cTag, Channel& channel, FEM_ObjectBroker& broker, StagedModel& staged) {
    const int* counts = staged.counts;
    int result = receiveKind(counts[0], staged.nodes, &FEM_ObjectBroker::getNewNode, cTag, channel, broker, nodeKind);
    if (result == 0)
        result = receiveKind(counts[1], staged.elements, &FEM_ObjectBroker::getNewElement, cTag, channel, broker,
                             elementKind, &staged.olderPlasticEnergies);
    if (result == 0)
        result = receiveKind(counts[2], staged.sps, &FEM_ObjectBroker::getNewSP, cTag, channel, broker, spKind);
    if (result == 0)
        result = receiveKind(counts[3], staged.mps, &FEM_ObjectBroker::getNewMP, cTag, channel, broker, mpKind);
    if (result == 0)
        result = receiveKind(counts[4], staged.patterns, &FEM_ObjectBroker::getNewLoadPattern, cTag, channel, broker,
                             patternKind);
    if (result < 0) return result;
    if (!consistent(staged.nodes, staged.elements, staged.sps, staged.mps, staged.patterns)) return -3;
    return 0;
}

void Domain::DropStaged::operator()(StagedModel* staged) const { delete staged; }

const std::vector<int>& Domain::stagedOlderPlasticEnergies(const StagedModel& staged) {
    return staged.olderPlasticEnergies;
}

int Domain::stagedNodeDofs(const StagedModel& staged, int tag) {
    for (const auto& node : staged.nodes)
        if (node->getTag() == tag) return node->getNumberDOF();
    return -1;
}

std::string Domain::stageActivations(StagedModel& staged,
                                     const std::vector<std::pair<int, std::vector<double>>>& rows) {
    if (rows.empty()) return "";
    std::unordered_map<int, Element*> elements;
    for (const auto& e : staged.elements) elements.emplace(e->getTag(), e.get());
    std::unordered_map<int, int> nodeDofs;
    for (const auto& node : staged.nodes) nodeDofs.emplace(node->getTag(), node->getNumberDOF());
    std::vector<std::pair<Element*, std::vector<int>>> given;
    std::set<int> seen;
    for (const auto& [tag, values] : rows) {
        if (!seen.insert(tag).second) return "element " + std::to_string(tag) + " twice";
        const auto found = elements.find(tag);
        if (found == elements.end()) return "element " + std::to_string(tag) + ", which the model does not hold";
        Element* element = found->second;
        const ID& nodes = element->getExternalNodes();
        std::vector<int> counts;
        std::size_t total = 0;
        for (int a = 0; a < nodes.size(); ++a) {
            const auto node = nodeDofs.find(nodes(a));
            const int dofs = node != nodeDofs.end() ? node->second : -1;
            counts.push_back(dofs < 0 ? 0 : dofs);
            total += static_cast<std::size_t>(counts.back());
        }
        if (total != values.size())
            return "values of " + std::to_string(values.size()) + " DOFs for element " + std::to_string(tag) +
                   ", whose nodes have " + std::to_string(total);
        given.emplace_back(element, std::move(counts));
    }
    for (std::size_t i = 0; i < given.size(); ++i) given[i].first->setActivationDisplacements(given[i].second, rows[i].second);
    return "";
}

Domain::Staged Domain::receiveStaged(Channel& channel, FEM_ObjectBroker& broker) {
    commitTag = 0;
    hasDomainChanged();
    Staged staged(new StagedModel);
    if (receiveHead(channel, broker, *staged) < 0 || receiveObjects(0, channel, broker, *staged) < 0) return nullptr;
    return staged;
}

// Replaces the model in use by the staged one.
int Domain::adoptStaged(Channel& channel, StagedModel& staged) {
    lastChannelTag = channel.getTag();
    {
        // The file holds the finite-element model only: the random
        // variables and fields and their product tables that the script
        // declared stay, so that stochastic elements find their tables.
        auto variables = std::move(randomVariables);
        auto fields = std::move(randomFields);
        auto triples = std::move(tripleProducts);
        auto doubles = std::move(doubleProducts);
        auto selfProducts = std::move(responsePCSelfDoubleProducts);
        auto variances = std::move(tripleProductPC1Variances);
        auto sizes = std::move(tripleProductBaseSizes);
        auto groups = std::move(sobolDimensionGroups);
        clearAll();
        randomVariables = std::move(variables);
        randomFields = std::move(fields);
        tripleProducts = std::move(triples);
        doubleProducts = std::move(doubles);
        responsePCSelfDoubleProducts = std::move(selfProducts);
        tripleProductPC1Variances = std::move(variances);
        tripleProductBaseSizes = std::move(sizes);
        sobolDimensionGroups = std::move(groups);
    }
    currentTime = committedTime = staged.time;
    // Adds one staged object; on refusal the model is emptied, so that no
    // part of the file's model stays in use.
    auto refused = [&](const char* text, const char* end, int tag) {
        std::cerr << text << tag << end;
        clearAll();
        std::cerr << "Domain::recv - the model read so far has been removed\n";
        return -3;
    };
    for (auto& node : staged.nodes) {
        if (!addNode(node.get())) return refused(nodeKind.addFailure, nodeKind.addFailureEnd, node->getTag());
        node.release();
    }
    for (auto& element : staged.elements) {
        if (!addElement(element.get()))
            return refused(elementKind.addFailure, elementKind.addFailureEnd, element->getTag());
        element.release();
    }
    // The file's elements moved with their nodes when it was saved: no mass
    // of theirs joins the motion anew.
    addedInMotion.clear();
    for (auto& sp : staged.sps) {
        if (!addSP_Constraint(sp.get())) return refused(spKind.addFailure, spKind.addFailureEnd, sp->getTag());
        sp.release();
    }
    for (auto& mp : staged.mps) {
        if (!addMP_Constraint(mp.get())) return refused(mpKind.addFailure, mpKind.addFailureEnd, mp->getTag());
        mp.release();
    }
    for (auto& pattern : staged.patterns) {
        if (!addLoadPattern(pattern.get()))
            return refused(patternKind.addFailure, patternKind.addFailureEnd, pattern->getTag());
        pattern.release()->rejoinNodes();
    }
    changeStamp = staged.header(0);
    domainChangedFlag = false;
    setLargestTags(staged.header);
    return 0;
}

void Domain::setLargestTags(const ID& header) {
    const Store largest[14] = {Elements, Nodes, UniaxialMaterials, NDMaterials, NDMaterialLTs, NDMaterialSTs,
                               Sections, SectionRepresents, MultipleSupports, AccelerationFields, Dampings,
                               SPs, MPs, LoadPatterns};
    for (int k = 0; k < 14; ++k) maxTags[largest[k]] = header(11 + k);
}

int Domain::receiveSelf(int cTag, Channel& channel, FEM_ObjectBroker& broker) {
    commitTag = cTag;
    hasDomainChanged();

    StagedModel staged;
    if (receiveHead(channel, broker, staged) < 0) return -1;
    const ID& header = staged.header;
    const int* counts = staged.counts;

    const bool sameModel = changeStamp != 0 && lastChannelTag == channel.getTag() && changeStamp == header(0);
    if (!sameModel) {
        const int result = receiveObjects(commitTag, channel, broker, staged);
        return result < 0 ? result : adoptStaged(channel, staged);
    }
    const int held[5] = {getNumNodes(), getNumElements(), getNumSPs(), getNumMPs(), getNumLoadPatterns()};
    for (int k = 0; k < 5; ++k) {
        if (held[k] != counts[k]) {
            std::cerr << "Domain::recv - the record does not belong to this model\n";
            return -1;
        }
    }
    currentTime = committedTime = staged.time;
    int result = receiveInPlace(getNodes(), commitTag, channel, broker, nodeKind);
    if (result == 0) result = receiveInPlace(getElements(), commitTag, channel, broker, elementKind);
    if (result == 0) result = receiveInPlace(getSPs(), commitTag, channel, broker, spKind);
    if (result == 0) result = receiveInPlace(getMPs(), commitTag, channel, broker, mpKind);
    if (result == 0) result = receiveInPlace(getLoadPatterns(), commitTag, channel, broker, patternKind);
    if (result < 0) return result;
    setLargestTags(header);
    return 0;
}
