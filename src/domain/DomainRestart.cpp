// The Domain's restart files: save_model, restart_model and the Domain's own
// record.
//
// File layout: int32 analysis type, then the Domain's record:
//   ID of 25 (header below), Vector of 1 (the committed time), then for the
//   nodes, elements, single-point constraints, multi-point constraints and
//   load patterns, in this order and only for a kind with at least one object,
//   an ID of (class tag, database tag) pairs in container order followed by
//   every object's own record.
// Header: [0] change stamp, [1..5] the five counts, [6..10] 0, [11..24] the
// largest tags of elements, nodes, uniaxial, 3-D, index-notation and
// single-precision materials, sections, section representations,
// multi-support patterns, acceleration fields, dampings, single-point and
// multi-point constraints and load patterns.
// After the record: the sections and the checksum of RestartTrailer.h (files
// without them are read as before, unchecked).

#include <cereal/details/helpers.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/RestartTrailer.h"
#include "domain/SP_Constraint.h"
#include "domain/Serialization_Channel.h"
#include "domain/classTags.h"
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
    const char* recvFailure;  // "Domain::recv - node with dbTag "
    const char* recvFailureEnd;
    const char* addFailure;
    const char* addFailureEnd;
    const char* quickName;
};

const Kind nodeKind{"Domain::send - channel failed to send the node ID\n", -2, "node with tag ", -7,
                    "Domain::recv - channel failed to recv the node ID\n", "node with classTag ",
                    "Domain::recv - node with dbTag ", " failed in receiveSelf\n",
                    "Domain::recv - could not add node with tag ", " into domain\n!", "node with tag "};
const Kind elementKind{"Domain::send - channel failed to send the element ID\n", -3, "element with tag ", -8,
                       "Domain::recv - channel failed to recv the Ele ID\n", "element with classTag ",
                       "Domain::recv - Ele with dbTag ", " failed in receiveSelf()\n",
                       "Domain::recv - could not add Ele with tag ", " into domain!\n", "element with tag "};
const Kind spKind{"Domain::send - channel failed to send the SP_Constraint ID\n", -4, "SP_Constraint with tag ", -9,
                  "Domain::recv - channel failed to recv the SP_Constraints ID\n", "SP_Constraint with classTag ",
                  "Domain::recv - SP_Constraint with dbTag ", " failed in receiveSelf\n",
                  "Domain::recv - could not add SP_Constraint with tag ", " into domain!\n",
                  "SP_Constraint with tag "};
const Kind mpKind{"Domain::send - channel failed to send the MP_Constraint ID\n", -5, "MP_Constraint with tag ", -10,
                  "Domain::recv - channel failed to recv the MP_Constraints ID\n", "MP_Constraint with classTag ",
                  "Domain::recv - MP_Constraint with dbTag ", " failed in receiveSelf\n",
                  "Domain::recv - could not add MP_Constraint with tag ", " into domain!\n",
                  "MP_Constraint with tag "};
const Kind patternKind{"Domain::send - channel failed to send the LoadPattern ID\n", -6, "LoadPattern with tag ", -11,
                       "Domain::recv - channel failed to recv the LoadPattern ID\n", "LoadPattern with classTag ",
                       "Domain::recv - LoadPattern with dbTag ", " failed in receiveSelf\n",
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
                int commitTag, Channel& channel, FEM_ObjectBroker& broker, const Kind& kind) {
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
        if (object->receiveSelf(commitTag, channel, broker) < 0) {
            std::cerr << kind.recvFailure << dbTag << kind.recvFailureEnd;
            return -2;
        }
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

// Freezes every load pattern of a Domain for as long as it lives, and then
// gives each back what freezing changed, however the save that needs it ends.
class PatternsFrozen {
public:
    explicit PatternsFrozen(Domain& domain) {
        LoadPatternIter& patterns = domain.getLoadPatterns();
        while (LoadPattern* pattern = patterns()) kept.emplace_back(pattern, pattern->captureConstantState());
        domain.setLoadConstant();
    }
    ~PatternsFrozen() {
        for (auto& [pattern, state] : kept) pattern->restoreConstantState(state);
    }
    PatternsFrozen(const PatternsFrozen&) = delete;
    PatternsFrozen& operator=(const PatternsFrozen&) = delete;

private:
    std::vector<std::pair<LoadPattern*, LoadPattern::ConstantState>> kept;
};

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
    if (channel.sendID(0, commitTag, header) < 0) {
        std::cerr << "Domain::send - channel failed to send the initial ID\n";
        return -1;
    }
    Vector time(1);
    time(0) = committedTime;
    if (channel.sendVector(0, commitTag, time) < 0) {
        std::cerr << "Domain::send - channel failed to send the time Vector\n";
        return -2;
    }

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
};

// The header and the time.
int Domain::receiveHead(Channel& channel, StagedModel& staged) {
    if (channel.receiveID(0, 0, staged.header) < 0) {
        std::cerr << "Domain::recv - channel failed to recv the initial ID\n";
        return -1;
    }
    if (staged.header.size() != headerSize) {
        std::cerr << "Domain::recv - channel failed to recv the initial ID\n"
                  << "Domain::recv - the header holds " << staged.header.size() << " entries instead of " << headerSize
                  << "\n";
        return -1;
    }
    for (int k = 0; k < 5; ++k) {
        staged.counts[k] = staged.header(1 + k);
        if (staged.counts[k] < 0 || staged.counts[k] > INT_MAX / 2) {
            std::cerr << "Domain::recv - the header announces " << staged.counts[k] << " objects of one kind\n";
            return -1;
        }
    }
    Vector time(1);
    if (channel.receiveVector(0, 0, time) < 0) {
        std::cerr << "Domain::send - channel failed to recv thetime Vector\n";
        return -1;
    }
    staged.time = time(0);
    return 0;
}

// Everything after the header and the time, read before the model in use is
// touched: a damaged file leaves that model as it was.
int Domain::receiveStaged(int cTag, Channel& channel, FEM_ObjectBroker& broker, StagedModel& staged) {
    const int* counts = staged.counts;
    int result = receiveKind(counts[0], staged.nodes, &FEM_ObjectBroker::getNewNode, cTag, channel, broker, nodeKind);
    if (result == 0)
        result = receiveKind(counts[1], staged.elements, &FEM_ObjectBroker::getNewElement, cTag, channel, broker,
                             elementKind);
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
    if (receiveHead(channel, staged) < 0) return -1;
    const ID& header = staged.header;
    const int* counts = staged.counts;

    const bool sameModel = changeStamp != 0 && lastChannelTag == channel.getTag() && changeStamp == header(0);
    if (!sameModel) {
        const int result = receiveStaged(commitTag, channel, broker, staged);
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

// ---------------------------------------------------------------- the files

std::string Domain::restartFileName(const std::string& model, const std::string& stage) const {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%f", committedTime);
    std::string t = printed;
    t.erase(t.find_last_not_of('0') + 1);

    std::string part;
    switch (analysisType) {
    case 1: part = "at_load_factor_" + t; break;
    case 2: part = "at_time_" + t + "second"; break;
    case 3: part = "eigen"; break;
    case 4: part = "at_load_factor_" + t + "_subdomain_"; break;
    case 5: part = "at_time_" + t + "second" + "_subdomain_"; break;
    default: std::cerr << " ERROR!!! Domain::save_model - Analysis Type is not set!\n"; break;
    }
    return model + "_" + stage + "_" + part + "_RESTART.vesk";
}

// What the file carries after the model: the model's name, so that a run
// restarting from it names its stages' result files as this run did; the
// integration settings of the run, which the materials' records leave out;
// the polynomial-chaos triple products, which the stochastic elements and
// materials read from the model and not from their records.
restart_trailer::Contents Domain::restartTrailer(const std::string& model) const {
    restart_trailer::Contents contents;
    contents.modelName = model;
    contents.settings = integrationValues;
    for (const auto& [tag, table] : tripleProducts) {
        if (table == nullptr) continue;
        restart_trailer::Product product;
        product.tag = tag;
        product.table = *table;
        if (auto found = tripleProductPC1Variances.find(tag); found != tripleProductPC1Variances.end())
            product.variances = found->second;
        if (auto found = tripleProductBaseSizes.find(tag); found != tripleProductBaseSizes.end())
            product.baseSizes = found->second;
        contents.products.push_back(std::move(product));
    }
    std::sort(contents.products.begin(), contents.products.end(),
              [](const auto& a, const auto& b) { return a.tag < b.tag; });
    return contents;
}

// The file records every pattern frozen at its present factor, as a new stage
// would leave it, so that a restarted model comes back frozen; the model in
// use goes on afterwards with its patterns as they were before the save.
int Domain::save_model(const std::string& model, const std::string& stage) {
    PatternsFrozen frozen(*this);
    const std::string fileName = restartFileName(model, stage);
    std::cout << " Saving Model to file " << fileName << " \n";

    bool written = false;
    try {
        {
            Serialization_output_Channel channel(fileName);
            const std::int32_t type = analysisType;
            channel.writeRaw(&type, sizeof type);
            const int result = sendSelf(0, channel);
            const bool trailer = result >= 0 && restart_trailer::write(channel, restartTrailer(model));
            channel.close();
            written = trailer && channel.good();
        }
        written = written && restart_trailer::appendChecksum(fileName);
    } catch (const std::exception& e) {
        std::cerr << "ERROR!!! Domain::save_model - " << e.what() << "\n";
    }
    if (!written) {
        // A restart file that stops part way could never be read back.
        std::error_code ignored;
        std::filesystem::remove(fileName, ignored);
        std::cerr << "ERROR!!! Domain::save_model - the model could not be written to " << fileName
                  << "; no restart file was kept.\n";
        return -1;
    }
    std::cout << " Model saved. \n";
    return 0;
}

// What the file's trailer brings back once its model is in use: its name and,
// for a run that has not given its own, the integration settings.
void Domain::restoreFromTrailer(const restart_trailer::Contents& trailer) {
    restartedModelName = trailer.modelName.value_or(std::string());
    if (!trailer.settings) return;
    const IntegrationValues& s = *trailer.settings;
    if (integrationValues) {
        if (!(*integrationValues == s))
            std::cout << " The constitutive integration settings given in this run are kept; the restart file "
                         "holds those of method "
                      << s.method << ".\n";
        return;
    }
    std::cout << " Constitutive integration settings restored from the restart file.\n";
    if (setConstitutiveIntegrationMethod(s.method, s.f_relative_tol, s.stress_relative_tol, s.n_max_iterations,
                                         s.allowed_subincrement, s.line_search_max_iter, s.line_search_beta,
                                         s.line_search_eta) != 0)
        std::cerr << "WARNING During Restart, the integration settings of the restart file were refused; define "
                     "them with define NDMaterial constitutive integration algorithm.\n";
}

int Domain::restart_model(const std::string& fileName, FEM_ObjectBroker& broker) {
    try {
        Serialization_input_Channel channel(fileName);
        if (!channel.isOpen()) {
            std::cerr << "ERROR During Restart, cannot open the file " << fileName
                      << "; the model in use was left as it was.\n";
            return -1;
        }
        const restart_trailer::Seal seal = restart_trailer::checkSeal(fileName);
        if (seal == restart_trailer::Seal::Broken) {
            std::cerr << "ERROR During Restart, the file " << fileName
                      << " does not match its checksum: it was damaged after it was written. The model in use was "
                         "left as it was.\n";
            return -1;
        }
        std::int32_t type = -1;
        channel.readRaw(&type, sizeof type);
        if (type == -1) {
            std::cerr << "ERROR During Restart, cannot receive the analysis type!\n";
            return -1;
        }
        if (type < 0 || type > 5) {
            std::cerr << "ERROR During Restart, the analysis type " << type << " read from " << fileName
                      << " is not one of 0 to 5: the file is damaged.\n";
            return -1;
        }
        commitTag = 0;
        hasDomainChanged();
        StagedModel staged;
        restart_trailer::Contents trailer;
        if (receiveHead(channel, staged) < 0 || receiveStaged(0, channel, broker, staged) < 0 ||
            !restart_trailer::read(channel, fileName, seal == restart_trailer::Seal::Intact, trailer)) {
            std::cerr << "ERROR During Restart, the model in " << fileName
                      << " could not be read; the model in use was left as it was.\n";
            return -1;
        }
        // The triple products the file brings join those the run declared,
        // before the elements that read them join the model.
        for (restart_trailer::Product& product : trailer.products) {
            if (tripleProducts.count(product.tag) != 0) continue;
            tripleProducts.emplace(product.tag, new ProductTable(std::move(product.table)));
            if (!product.variances.empty()) tripleProductPC1Variances.try_emplace(product.tag, product.variances);
            if (!product.baseSizes.empty()) tripleProductBaseSizes.try_emplace(product.tag, product.baseSizes);
        }
        if (adoptStaged(channel, staged) < 0) {
            std::cerr << "ERROR During Restart, the model in " << fileName << " could not be read.\n";
            return -1;
        }
        analysisType = type;
        restoreFromTrailer(trailer);
        // Each element forms its forces once on the restored state, as the
        // last iteration before the save did, so that what the next stage
        // writes before its first step (element outputs included) describes
        // the restored model and not empty ones.
        const bool transient = type == 2 || type == 5;
        ElementIter& elements = getElements();
        while (Element* element = elements()) {
            element->update();
            if (transient)
                element->getResistingForceIncInertia();
            else
                element->getResistingForce();
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "ERROR During Restart from " << fileName << ": " << e.what()
                  << "\nThe model in use was left as it was.\n";
        return -1;
    }
}
