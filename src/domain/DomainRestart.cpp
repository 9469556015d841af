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
// After the record: "MODELNAM", a uint32 length and the model's name (files
// without it are read as before).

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
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/Serialization_Channel.h"
#include "domain/classTags.h"
#include "domain/patterns/LoadPattern.h"
#include "output/H5OutputWriter.h"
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

int Domain::receiveSelf(int cTag, Channel& channel, FEM_ObjectBroker& broker) {
    commitTag = cTag;
    hasDomainChanged();

    ID header;
    if (channel.receiveID(0, 0, header) < 0) {
        std::cerr << "Domain::recv - channel failed to recv the initial ID\n";
        return -1;
    }
    if (header.size() != headerSize) {
        std::cerr << "Domain::recv - channel failed to recv the initial ID\n"
                  << "Domain::recv - the header holds " << header.size() << " entries instead of " << headerSize
                  << "\n";
        return -1;
    }
    int counts[5];
    for (int k = 0; k < 5; ++k) {
        counts[k] = header(1 + k);
        if (counts[k] < 0 || counts[k] > INT_MAX / 2) {
            std::cerr << "Domain::recv - the header announces " << counts[k] << " objects of one kind\n";
            return -1;
        }
    }
    Vector time(1);
    if (channel.receiveVector(0, 0, time) < 0) {
        std::cerr << "Domain::send - channel failed to recv thetime Vector\n";
        return -1;
    }

    const bool sameModel = changeStamp != 0 && lastChannelTag == channel.getTag() && changeStamp == header(0);
    if (sameModel) {
        const int held[5] = {getNumNodes(), getNumElements(), getNumSPs(), getNumMPs(), getNumLoadPatterns()};
        for (int k = 0; k < 5; ++k) {
            if (held[k] != counts[k]) {
                std::cerr << "Domain::recv - the record does not belong to this model\n";
                return -1;
            }
        }
        currentTime = committedTime = time(0);
        int result = receiveInPlace(getNodes(), commitTag, channel, broker, nodeKind);
        if (result == 0) result = receiveInPlace(getElements(), commitTag, channel, broker, elementKind);
        if (result == 0) result = receiveInPlace(getSPs(), commitTag, channel, broker, spKind);
        if (result == 0) result = receiveInPlace(getMPs(), commitTag, channel, broker, mpKind);
        if (result == 0) result = receiveInPlace(getLoadPatterns(), commitTag, channel, broker, patternKind);
        if (result < 0) return result;
    } else {
        // Everything is read before the model is touched: a damaged file
        // leaves the model in use as it was.
        std::vector<std::unique_ptr<Node>> nodes;
        std::vector<std::unique_ptr<Element>> elements;
        std::vector<std::unique_ptr<SP_Constraint>> sps;
        std::vector<std::unique_ptr<MP_Constraint>> mps;
        std::vector<std::unique_ptr<LoadPattern>> patterns;
        int result = receiveKind(counts[0], nodes, &FEM_ObjectBroker::getNewNode, commitTag, channel, broker,
                                 nodeKind);
        if (result == 0)
            result = receiveKind(counts[1], elements, &FEM_ObjectBroker::getNewElement, commitTag, channel, broker,
                                 elementKind);
        if (result == 0)
            result = receiveKind(counts[2], sps, &FEM_ObjectBroker::getNewSP, commitTag, channel, broker, spKind);
        if (result == 0)
            result = receiveKind(counts[3], mps, &FEM_ObjectBroker::getNewMP, commitTag, channel, broker, mpKind);
        if (result == 0)
            result = receiveKind(counts[4], patterns, &FEM_ObjectBroker::getNewLoadPattern, commitTag, channel,
                                 broker, patternKind);
        if (result < 0) return result;
        if (!consistent(nodes, elements, sps, mps, patterns)) return -3;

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
        currentTime = committedTime = time(0);
        // Adds one staged object; on refusal the model is emptied, so that no
        // part of the file's model stays in use.
        auto refused = [&](const char* text, const char* end, int tag) {
            std::cerr << text << tag << end;
            clearAll();
            std::cerr << "Domain::recv - the model read so far has been removed\n";
            return -3;
        };
        for (auto& node : nodes) {
            if (!addNode(node.get())) return refused(nodeKind.addFailure, nodeKind.addFailureEnd, node->getTag());
            node.release();
        }
        for (auto& element : elements) {
            if (!addElement(element.get()))
                return refused(elementKind.addFailure, elementKind.addFailureEnd, element->getTag());
            element.release();
        }
        for (auto& sp : sps) {
            if (!addSP_Constraint(sp.get())) return refused(spKind.addFailure, spKind.addFailureEnd, sp->getTag());
            sp.release();
        }
        for (auto& mp : mps) {
            if (!addMP_Constraint(mp.get())) return refused(mpKind.addFailure, mpKind.addFailureEnd, mp->getTag());
            mp.release();
        }
        for (auto& pattern : patterns) {
            if (!addLoadPattern(pattern.get()))
                return refused(patternKind.addFailure, patternKind.addFailureEnd, pattern->getTag());
            LoadPattern* added = pattern.release();
            // The nodes learn again which patterns impose their motions (the
            // loads that follow a node's ground motion read that list).
            if (added->getClassTag() == PATTERN_TAG_MultiSupportPattern) {
                SP_ConstraintIter& sps = added->getSPs();
                while (SP_Constraint* sp = sps())
                    if (sp->getClassTag() == CNSTRNT_TAG_ImposedMotionSP) sp->addImposedMotionToNode(added->getTag());
            }
        }
        changeStamp = header(0);
        domainChangedFlag = false;
    }

    const Store largest[14] = {Elements, Nodes, UniaxialMaterials, NDMaterials, NDMaterialLTs, NDMaterialSTs,
                               Sections, SectionRepresents, MultipleSupports, AccelerationFields, Dampings,
                               SPs, MPs, LoadPatterns};
    for (int k = 0; k < 14; ++k) maxTags[largest[k]] = header(11 + k);
    return 0;
}

// ---------------------------------------------------------------- the files

std::string Domain::restartFileName() const {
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
    // The names the result writer holds for the current stage; before the
    // writer exists, those the stage was started with.
    const std::string& model = outputWriter != nullptr ? outputWriter->getModelName() : modelName;
    const std::string& stage = outputWriter != nullptr ? outputWriter->getStageName() : stageName;
    return model + "_" + stage + "_" + part + "_RESTART.vesk";
}

// The file records every pattern frozen at its present factor, as a new stage
// would leave it, so that a restarted model comes back frozen; the model in
// use goes on afterwards with its patterns as they were before the save.
namespace {
// Marks the model's name after the model in a restart file.
constexpr char restartNameMark[8] = {'M', 'O', 'D', 'E', 'L', 'N', 'A', 'M'};
}  // namespace

int Domain::save_model() {
    PatternsFrozen frozen(*this);
    const std::string fileName = restartFileName();
    std::cout << " Saving Model to file " << fileName << " \n";

    bool written = false;
    try {
        Serialization_output_Channel channel(fileName);
        const std::int32_t type = analysisType;
        channel.writeRaw(&type, sizeof type);
        const int result = sendSelf(0, channel);
        // After the model, its name, so that a run restarting from the file
        // names its stages' result files as this run did.
        const std::string name = outputWriter != nullptr ? outputWriter->getModelName() : modelName;
        const std::uint32_t length = static_cast<std::uint32_t>(name.size());
        channel.writeRaw(restartNameMark, sizeof restartNameMark);
        channel.writeRaw(&length, sizeof length);
        channel.writeRaw(name.data(), static_cast<std::streamsize>(name.size()));
        channel.close();
        written = result >= 0 && channel.good();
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

int Domain::restart_model(const std::string& fileName, FEM_ObjectBroker& broker) {
    try {
        Serialization_input_Channel channel(fileName);
        if (!channel.isOpen()) {
            std::cerr << "ERROR During Restart, cannot open the file " << fileName
                      << "; the model in use was left as it was.\n";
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
        if (receiveSelf(0, channel, broker) < 0) {
            std::cerr << "ERROR During Restart, the model in " << fileName << " could not be read.\n";
            return -1;
        }
        analysisType = type;
        // The model's name follows the model in files that carry it.
        // A name cut short costs the name only: the model is whole.
        restartedModelName.clear();
        if (channel.bytesLeft() > 0) {
            char mark[sizeof restartNameMark] = {};
            const auto markBytes = std::min<std::uint64_t>(channel.bytesLeft(), sizeof mark);
            channel.readRaw(mark, static_cast<std::streamsize>(markBytes));
            if (std::memcmp(mark, restartNameMark, markBytes) != 0) {
                std::cerr << "WARNING During Restart, " << channel.bytesLeft() + markBytes
                          << " bytes after the model in " << fileName << " were not read.\n";
                return 0;
            }
            std::uint32_t length = 0;
            if (markBytes == sizeof mark && channel.bytesLeft() >= sizeof length) {
                channel.readRaw(&length, sizeof length);
                if (length <= channel.bytesLeft()) {
                    restartedModelName.resize(length);
                    channel.readRaw(restartedModelName.data(), static_cast<std::streamsize>(length));
                } else {
                    length = UINT32_MAX;
                }
            } else {
                length = UINT32_MAX;
            }
            if (length == UINT32_MAX)
                std::cerr << "WARNING During Restart, the model name after the model in " << fileName
                          << " is cut short; it is not used.\n";
        }
        if (channel.bytesLeft() > 0)
            std::cerr << "WARNING During Restart, " << channel.bytesLeft() << " bytes after the model in "
                      << fileName << " were not read.\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "ERROR During Restart from " << fileName << ": " << e.what()
                  << "\nThe model in use was left as it was.\n";
        return -1;
    }
}
