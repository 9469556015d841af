// The restart files: save, read and the file's name.

#include "restart/RestartFile.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <iostream>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/AccelerationField.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/FolderCheck.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/RemovedLoads.h"
#include "domain/Serialization_Channel.h"
#include "numerics/TextFile.h"
#include "restart/RestartTrailer.h"

namespace restart {

namespace {

// The rows of a section, (tag, values) pairs, in tag order, where the model
// has any.
template <class Rows>
void sortByTag(std::optional<Rows>& rows) {
    if (rows) std::sort(rows->begin(), rows->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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
    // The tags of the patterns that were not held before the freeze: those of
    // the stage that is saved.
    std::vector<int> liveTags() const {
        std::vector<int> tags;
        for (const auto& [pattern, state] : kept)
            if (state.loadConstant == 0 && state.ownConstant == 0) tags.push_back(pattern->getTag());
        std::sort(tags.begin(), tags.end());
        return tags;
    }
    PatternsFrozen(const PatternsFrozen&) = delete;
    PatternsFrozen& operator=(const PatternsFrozen&) = delete;

private:
    std::vector<std::pair<LoadPattern*, LoadPattern::ConstantState>> kept;
};

// What the file carries after the model: the model's name, so that a run
// restarting from it names its stages' result files as this run did; the
// integration settings of the run, which the materials' records leave out;
// the polynomial-chaos triple products, which the stochastic elements and
// materials read from the model and not from their records; the acceleration
// fields, which a self-weight load of a later stage names; the patterns of
// the stage that is saved, so that a run that continues it can tell its
// ground motions from those earlier stages held.
restart_trailer::Contents trailerOf(Domain& domain, const std::string& model, const PatternsFrozen& frozen,
                                    const restart_trailer::NodeRows* runDefect,
                                    const restart_trailer::SchemeHistory* history) {
    restart_trailer::Contents contents;
    // What the run left of the nodes the model still holds (a node removed
    // after the run has no values to go on with).
    if (runDefect != nullptr) {
        contents.runDefect.emplace();
        for (const auto& row : *runDefect)
            if (domain.getNode(row.first) != nullptr) contents.runDefect->push_back(row);
    }
    if (history != nullptr) {
        restart_trailer::SchemeHistory kept = *history;
        kept.tags.clear();
        kept.disp.clear();
        kept.vel.clear();
        for (std::size_t i = 0; i < history->tags.size(); ++i) {
            if (domain.getNode(history->tags[i]) == nullptr) continue;
            kept.tags.push_back(history->tags[i]);
            kept.disp.push_back(history->disp[i]);
            kept.vel.push_back(i < history->vel.size() ? history->vel[i] : std::vector<double>{});
        }
        contents.schemeHistory = std::move(kept);
    }
    contents.modelName = model;
    contents.settings = Domain::getIntegrationValues();
    auto fields = domain.getAccelerationFields();
    while (AccelerationField* field = fields()) {
        const Vector& a = field->getAccelerationFieldVector();
        contents.accelerationFields.push_back({field->getTag(), a(0), a(1), a(2)});
    }
    std::sort(contents.accelerationFields.begin(), contents.accelerationFields.end(),
              [](const auto& a, const auto& b) { return a.tag < b.tag; });
    contents.stagePatterns = frozen.liveTags();
    // The damping of the elements whose records carry less than it. A model
    // that holds such elements writes the section even when none of them is
    // damped, so that a reader tells such a file from one written before.
    ElementIter& elements = domain.getElements();
    while (Element* element = elements()) {
        // A matrix the element keeps, row by row under its tag.
        const auto keep = [&](const Matrix* K, std::optional<restart_trailer::NodeRows>& rows) {
            if (K == nullptr) return;
            if (!rows) rows.emplace();
            std::vector<double> values;
            values.reserve(static_cast<std::size_t>(K->rowCount()) * K->columnCount());
            for (int i = 0; i < K->rowCount(); ++i)
                for (int j = 0; j < K->columnCount(); ++j) values.push_back((*K)(i, j));
            rows->emplace_back(element->getTag(), std::move(values));
        };
        keep(element->committedStiffness(), contents.committedStiffness);
        keep(element->formedInitialStiffness(), contents.initialStiffness);
        if (const std::vector<double>& from = element->activationDisplacements(); !from.empty()) {
            if (!contents.activations) contents.activations.emplace();
            contents.activations->emplace_back(element->getTag(), from);
        }
        if (element->dampingInRecord() == Element::RecordedDamping::whole) continue;
        if (!contents.elementDamping) contents.elementDamping.emplace();
        restart_trailer::ElementDamping d{element->getTag(),
                                          {element->getDamping_a0(), element->getDamping_a1(),
                                           element->getDamping_a2(), element->getDamping_a3()},
                                          element->getDamping_stiffnesstype(),
                                          element->getDamping_type()};
        if (d.a[0] != 0.0 || d.a[1] != 0.0 || d.a[2] != 0.0 || d.a[3] != 0.0 || !d.dampingType.empty())
            contents.elementDamping->push_back(std::move(d));
    }
    if (contents.elementDamping)
        std::sort(contents.elementDamping->begin(), contents.elementDamping->end(),
                  [](const auto& a, const auto& b) { return a.tag < b.tag; });
    sortByTag(contents.committedStiffness);
    sortByTag(contents.activations);
    sortByTag(contents.initialStiffness);
    const Domain::ProductTable& variances = *domain.getTripleProducts_PC1Variances();
    const Domain::ProductTable& baseSizes = *domain.getTripleProducts_basesizes();
    for (const auto& [tag, table] : *domain.getTripleProducts()) {
        if (table == nullptr) continue;
        restart_trailer::Product product;
        product.tag = tag;
        product.table = *table;
        if (auto found = variances.find(tag); found != variances.end()) product.variances = found->second;
        if (auto found = baseSizes.find(tag); found != baseSizes.end()) product.baseSizes = found->second;
        contents.products.push_back(std::move(product));
    }
    std::sort(contents.products.begin(), contents.products.end(),
              [](const auto& a, const auto& b) { return a.tag < b.tag; });
    // The held copies each load went on from (of those the model still
    // holds), which the patterns' records leave out: with them the pieces of
    // one load come back as one load.
    LoadPatternIter& patterns = domain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        std::vector<int> copies;
        for (int copy : pattern->getHeldCopies())
            if (domain.getLoadPattern(copy) != nullptr) copies.push_back(copy);
        if (copies.empty()) continue;
        if (!contents.heldCopies) contents.heldCopies.emplace();
        contents.heldCopies->emplace_back(pattern->getTag(), std::move(copies));
    }
    sortByTag(contents.heldCopies);
    // The pieces of loads removed whole (of the numbers no load holds now):
    // read back, the model knows them as removed already.
    std::map<int, std::vector<int>> removedWith;
    for (const auto& [piece, with] : removed_loads::together())
        if (domain.getLoadPattern(piece) == nullptr) removedWith[with].push_back(piece);
    for (auto& [with, pieces] : removedWith) {
        if (!contents.removedTogether) contents.removedTogether.emplace();
        contents.removedTogether->emplace_back(with, std::move(pieces));
    }
    // The penalty springs of the nodes (an imposed random motion's), which
    // the nodes' records leave out: without them the motion's force, which
    // its load keeps, would act with nothing to balance it.
    NodeIter& nodes = domain.getNodes();
    while (Node* node = nodes()) {
        const Matrix& K = node->getStiffness();
        std::vector<double> diagonal(static_cast<std::size_t>(K.rowCount()), 0.0);
        bool any = false;
        for (int i = 0; i < K.rowCount(); ++i) any = (diagonal[static_cast<std::size_t>(i)] = K(i, i)) != 0.0 || any;
        if (!any) continue;
        if (!contents.nodePenalties) contents.nodePenalties.emplace();
        contents.nodePenalties->emplace_back(node->getTag(), std::move(diagonal));
    }
    sortByTag(contents.nodePenalties);
    // The statement each piece of a stochastic load belongs to, which the
    // histories' records leave out: with it the load is removed and named
    // whole after the file is read.
    LoadPatternIter& histories = domain.getLoadPatterns();
    while (LoadPattern* pattern = histories()) {
        if (pattern->getStatement().empty()) continue;
        if (!contents.historyStatements) contents.historyStatements.emplace();
        contents.historyStatements->emplace_back(pattern->getTag(), pattern->getStatement());
    }
    sortByTag(contents.historyStatements);
    // The support reactions the model's last computation of them formed,
    // which the nodes' records leave out: a load formed from the reactions
    // after the file is read takes these.
    std::map<int, std::vector<double>> reactionsAt;
    for (const auto& [tag, dof] : domain.getReactionDofs()) {
        Node* node = domain.getNode(tag);
        if (node == nullptr || dof < 0 || dof >= node->getReaction().size()) continue;
        std::vector<double>& row = reactionsAt[tag];
        row.push_back(dof);
        row.push_back(node->getReaction()(dof));
    }
    for (auto& [tag, row] : reactionsAt) {
        if (!contents.reactions) contents.reactions.emplace();
        contents.reactions->emplace_back(tag, std::move(row));
    }
    return contents;
}

// The support reactions the file keeps: the model's reactions as the
// saving run's last computation of them left them. A node the model does
// not hold, a DOF it has not, or a row that is no list of pairs is told of
// and left out.
void restoreReactions(Domain& domain, const std::optional<restart_trailer::NodeRows>& kept,
                      const std::string& fileName) {
    if (!kept) return;
    std::vector<std::pair<int, int>> dofs;
    for (const auto& [tag, row] : *kept) {
        Node* node = domain.getNode(tag);
        bool whole = node != nullptr && row.size() % 2 == 0;
        for (std::size_t i = 0; whole && i < row.size(); i += 2)
            whole = row[i] >= 0.0 && row[i] < node->getNumberDOF() && row[i] == std::floor(row[i]);
        if (!whole) {
            std::cerr << "WARNING During Restart, " << fileName << " keeps support reactions for node " << tag
                      << ", which its model holds no " << (node == nullptr ? "node" : "node of those DOFs")
                      << " for; they are not used.\n";
            continue;
        }
        Vector& reaction = const_cast<Vector&>(node->getReaction());
        for (std::size_t i = 0; i < row.size(); i += 2) {
            const int dof = static_cast<int>(row[i]);
            reaction(dof) = row[i + 1];
            dofs.emplace_back(tag, dof);
        }
    }
    domain.keepReactionDofs(std::move(dofs));
}

// The statements the file keeps for its force histories. A history the
// model does not hold is told of and left out.
void restoreHistoryStatements(Domain& domain, const std::optional<std::vector<std::pair<int, std::string>>>& kept,
                              const std::string& fileName) {
    if (!kept) return;
    for (const auto& [tag, words] : *kept) {
        LoadPattern* history = domain.getLoadPattern(tag);
        if (history == nullptr) {
            std::cerr << "WARNING During Restart, " << fileName << " keeps the statement of load No " << tag
                      << ", which its model holds no force history for; it is not used.\n";
            continue;
        }
        history->setStatement(words);
    }
}

// The penalty springs the file keeps for its nodes: each goes back on its
// DOF. A node the model does not hold, or one of another DOF count, is told
// of and left out.
void restoreNodePenalties(Domain& domain, const std::optional<restart_trailer::NodeRows>& kept,
                          const std::string& fileName) {
    if (!kept) return;
    for (const auto& [tag, diagonal] : *kept) {
        Node* node = domain.getNode(tag);
        if (node == nullptr || static_cast<std::size_t>(node->getNumberDOF()) != diagonal.size()) {
            std::cerr << "WARNING During Restart, " << fileName << " keeps a penalty stiffness for node " << tag
                      << ", which its model holds no " << (node == nullptr ? "node" : "node of that DOF count")
                      << " for; it is not used.\n";
            continue;
        }
        for (std::size_t i = 0; i < diagonal.size(); ++i)
            if (diagonal[i] != 0.0) node->addNodalPenaltyStiffness(diagonal[i], static_cast<int>(i));
    }
}

// The held copies the file keeps for its load patterns: each pattern that
// went on from copies of itself is one load with them again. A pattern or a
// copy the model holds no load pattern for (or a pattern named its own copy)
// is told of and left out.
void restoreHeldCopies(Domain& domain, const std::optional<std::vector<std::pair<int, std::vector<int>>>>& kept,
                       const std::string& fileName) {
    if (!kept) return;
    for (const auto& [tag, copies] : *kept) {
        LoadPattern* pattern = domain.getLoadPattern(tag);
        if (pattern == nullptr) {
            std::cerr << "WARNING During Restart, " << fileName << " keeps the held copies of load No " << tag
                      << ", which its model holds no load pattern for; they are not used.\n";
            continue;
        }
        std::vector<int> held;
        for (int copy : copies) {
            if (std::find(held.begin(), held.end(), copy) != held.end()) continue;
            if (copy == tag || domain.getLoadPattern(copy) == nullptr) {
                std::cerr << "WARNING During Restart, " << fileName << " keeps load No " << copy
                          << " as a held copy of load No " << tag << ", "
                          << (copy == tag ? "the load itself" : "which its model holds no load pattern for")
                          << "; it is not used.\n";
                continue;
            }
            held.push_back(copy);
        }
        pattern->setHeldCopies(std::move(held));
    }
}

// The triple products the file brings join those the run declared, before
// the elements that read them join the model; a product the model holds
// stays as it is.
void addProducts(Domain& domain, std::vector<restart_trailer::Product>& products) {
    auto& tables = *domain.getTripleProducts();
    for (restart_trailer::Product& product : products) {
        if (tables.count(product.tag) != 0) continue;
        tables.emplace(product.tag, new Domain::ProductTable(std::move(product.table)));
        if (!product.variances.empty())
            domain.getTripleProducts_PC1Variances()->try_emplace(product.tag, product.variances);
        if (!product.baseSizes.empty())
            domain.getTripleProducts_basesizes()->try_emplace(product.tag, product.baseSizes);
    }
}

// The acceleration fields of the file join the model; a field the run has
// defined under the same tag is kept, and said so when it differs.
void addFields(Domain& domain, const std::vector<restart_trailer::Field>& fields) {
    for (const restart_trailer::Field& f : fields) {
        if (AccelerationField* given = domain.getAccelerationField(f.tag)) {
            const Vector& a = given->getAccelerationFieldVector();
            if (a(0) != f.x || a(1) != f.y || a(2) != f.z)
                std::cout << " The acceleration field No " << f.tag << " given in this run is kept; the restart file "
                          << "holds (" << f.x << ", " << f.y << ", " << f.z << ") m/s^2 under that number.\n";
            continue;
        }
        auto* field = new AccelerationField(f.tag, f.x, f.y, f.z);
        if (domain.addAccelerationField(field) != 0) delete field;
    }
}

// The damping the file keeps beside the records of the elements whose
// records carry less than it, given to them once they are in the model (a
// Caughey rule reads their mass, the last committed stiffness their
// tangent). A file written before it kept it brings them back without
// damping: the elements that may have had some are named, once.
void restoreElementDamping(Domain& domain, const std::optional<std::vector<restart_trailer::ElementDamping>>& kept,
                           const std::string& fileName) {
    using Recorded = Element::RecordedDamping;
    // A damping on the last committed stiffness that a record gave takes it
    // again, now that the element is in the model: the stiffness is that of
    // the restored state, which the record could not form.
    ElementIter& all = domain.getElements();
    while (Element* element = all()) {
        if (element->getDamping_stiffnesstype() != "Last_Commited_Stiffness") continue;  // the elements' name
        element->setDampingFactors(element->getDamping_a0(), element->getDamping_a1(), element->getDamping_a2(),
                                   element->getDamping_a3(), element->getDamping_stiffnesstype(),
                                   element->getDamping_type());
    }
    if (kept) {
        for (const restart_trailer::ElementDamping& d : *kept) {
            Element* element = domain.getElement(d.tag);
            if (element == nullptr || element->dampingInRecord() == Recorded::whole) {
                std::cerr << "WARNING During Restart, " << fileName << " keeps damping for element " << d.tag
                          << ", which its model holds no " << (element == nullptr ? "element" : "record") << " for"
                          << "; it is not used.\n";
                continue;
            }
            if (element->setDampingFactors(d.a[0], d.a[1], d.a[2], d.a[3], d.stiffnessType, d.dampingType) != 0)
                std::cerr << "WARNING During Restart, element " << d.tag << " refused the " << d.dampingType
                          << " damping that " << fileName << " keeps for it: it comes back without it.\n";
        }
        return;
    }
    std::vector<std::string> lost;
    ElementIter& elements = domain.getElements();
    while (Element* element = elements()) {
        const Recorded recorded = element->dampingInRecord();
        if (recorded == Recorded::whole) continue;
        // A record that carries a part tells whether the element had any;
        // what it carries is no damping without the rest.
        if (recorded == Recorded::part) {
            if (element->getDamping_a0() == 0.0 && element->getDamping_a1() == 0.0 &&
                element->getDamping_a2() == 0.0 && element->getDamping_a3() == 0.0 &&
                element->getDamping_type().empty())
                continue;
            element->setDampingFactors(0.0, 0.0, 0.0, 0.0, std::string(), std::string());
        }
        lost.push_back(std::to_string(element->getTag()) + " (" + element->statementType() + ")");
    }
    if (lost.empty()) return;
    constexpr std::size_t named = 10;
    std::cerr << "WARNING During Restart, " << fileName
              << " was written before restart files kept the damping of every element: "
              << (lost.size() == 1 ? "element " : "elements ");
    for (std::size_t i = 0; i < lost.size() && i < named; ++i) std::cerr << (i > 0 ? ", " : "") << lost[i];
    if (lost.size() > named) std::cerr << " and " << lost.size() - named << " more";
    std::cerr << (lost.size() == 1 ? " comes" : " come")
              << " back without damping, and the file holds no damping definitions: define it again and give it "
                 "to those that had some (add damping No ... type ...; then add damping No ... to element No ...;).\n";
}

// The committed stiffness of the elements damped on it, as the saving run
// committed it: the restored state forms the tangent of no increment, which
// at a yielded point is the elastic one and not the tangent of the step that
// the run committed. A file written before it kept them leaves the elements
// the tangent of the restored state.
void restoreCommittedStiffness(Domain& domain, const std::optional<restart_trailer::NodeRows>& kept,
                               const std::string& fileName) {
    if (!kept) return;
    for (const auto& [tag, values] : *kept) {
        Element* element = domain.getElement(tag);
        const Matrix* K = element != nullptr ? element->committedStiffness() : nullptr;
        const int n = K != nullptr ? K->rowCount() : 0;
        if (K == nullptr || static_cast<std::size_t>(n) * n != values.size()) {
            std::cerr << "WARNING During Restart, " << fileName << " keeps a committed stiffness for element " << tag
                      << ", which its model holds no "
                      << (element == nullptr ? "element" : K == nullptr ? "damping on it" : "matrix of that size")
                      << " for; it is not used.\n";
            continue;
        }
        Matrix committed(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) committed(i, j) = values[static_cast<std::size_t>(i) * n + j];
        element->takeCommittedStiffness(committed);
    }
}

// Elements whose material records are of the layout before the yield
// radius kept its start: their plastic free energy and dissipation totals
// were counted by the rules of the build that wrote the file (the free
// energy of isotropic hardening counted the initial yield stress's work as
// stored) and are carried as read, there being nothing in the record to
// count them again from; the steps that follow add by the present rules.
void noteOlderPlasticEnergies(const std::vector<int>& tags, const std::string& fileName) {
    if (tags.empty()) return;
    constexpr std::size_t named = 10;
    std::cout << " Note: " << fileName << " holds " << tags.size()
              << (tags.size() == 1 ? " element" : " elements") << " (";
    for (std::size_t i = 0; i < tags.size() && i < named; ++i) std::cout << (i > 0 ? ", " : "") << tags[i];
    if (tags.size() > named) std::cout << " and " << tags.size() - named << " more";
    std::cout << ") whose material records are of the older layout: their plastic free energy and plastic "
                 "dissipation totals are carried as read, as an earlier build counted them (one whose records were "
                 "of that layout, which counted the initial yield stress's work under isotropic hardening as "
                 "stored; a file of that layout that this build saved again carries them on); the steps that follow add to "
                 "them by the present rules (the free energy counted from the yield radius the material starts at, "
                 "the plastic work as the mean of the stress where the step leaves the yield surface and its end "
                 "stress, times the plastic strain increment).\n";
}

// The initial stiffness of the elements damped on it that had formed it, as
// the saving run formed it (at the state its run began from): the restored
// state would form it at its own stress, another matrix where the elastic
// stiffness depends on the stress. A file written before it kept them has
// the elements form it again at the restored state.
void restoreInitialStiffness(Domain& domain, const std::optional<restart_trailer::NodeRows>& kept,
                             const std::string& fileName) {
    if (!kept) return;
    for (const auto& [tag, values] : *kept) {
        Element* element = domain.getElement(tag);
        const std::size_t n = static_cast<std::size_t>(std::sqrt(static_cast<double>(values.size())) + 0.5);
        int taken = -1;
        if (element != nullptr && element->dampedOnInitialStiffness() && n * n == values.size()) {
            Matrix K(static_cast<int>(n), static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) K(static_cast<int>(i), static_cast<int>(j)) = values[i * n + j];
            taken = element->takeInitialStiffness(K);
        }
        if (taken != 0)
            std::cerr << "WARNING During Restart, " << fileName << " keeps an initial stiffness for element " << tag
                      << ", which its model holds no "
                      << (element == nullptr                         ? "element"
                          : !element->dampedOnInitialStiffness()     ? "damping on it"
                                                                     : "matrix of that size")
                      << " for; it is not used.\n";
    }
}

// The integration settings of the file, for a run that has not given its
// own. Those a restart file read before brought belong to the model that
// this file's model replaces: they give way to this file's, and where this
// file holds none, their record goes (the caller sets the settings back to
// no method chosen, as the wipe does).
void restoreSettings(Domain& domain, const restart_trailer::Contents& trailer) {
    const auto& given = Domain::getIntegrationValues();
    const bool fromEarlierFile = given && Domain::integrationValuesFromRestartFile();
    if (!trailer.settings) {
        if (fromEarlierFile) Domain::forgetIntegrationValues();
        return;
    }
    const Domain::IntegrationValues& s = *trailer.settings;
    if (given && !fromEarlierFile) {
        if (!(*given == s))
            std::cout << " The constitutive integration settings given in this run are kept; the restart file "
                         "holds those of method "
                      << s.method << ".\n";
        return;
    }
    std::cout << " Constitutive integration settings restored from the restart file"
              << (fromEarlierFile && !(*given == s) ? ", in place of those of the restart file read before" : "")
              << ".\n";
    if (domain.setConstitutiveIntegrationMethod(s.method, s.f_relative_tol, s.stress_relative_tol,
                                                s.n_max_iterations, s.allowed_subincrement, s.line_search_max_iter,
                                                s.line_search_beta, s.line_search_eta) != 0) {
        std::cerr << "WARNING During Restart, the integration settings of the restart file were refused; define "
                     "them with define NDMaterial constitutive integration algorithm.\n";
        if (fromEarlierFile) Domain::forgetIntegrationValues();
        return;
    }
    Domain::noteIntegrationValuesFromRestartFile();
}

}  // namespace

std::string fileName(const Domain& domain, const std::string& model, const std::string& stage) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%f", domain.getcommittedTime());
    std::string t = printed;
    t.erase(t.find_last_not_of('0') + 1);

    std::string part;
    switch (domain.get_analysis_type()) {
    case 1: part = "at_load_factor_" + t; break;
    case 2: part = "at_time_" + t + "second"; break;
    case 3: part = "eigen"; break;
    case 4: part = "at_load_factor_" + t + "_subdomain_"; break;
    case 5: part = "at_time_" + t + "second" + "_subdomain_"; break;
    default: std::cerr << "Error: the model has no analysis state to name its restart file by (no run has set it).\n"; break;
    }
    return model + "_" + stage + "_" + part + "_RESTART.vesk";
}

int save(Domain& domain, const std::string& model, const std::string& stage,
         const restart_trailer::NodeRows* runDefect, const restart_trailer::SchemeHistory* history) {
    PatternsFrozen frozen(domain);
    const std::string name = fileName(domain, model, stage);
    std::cout << " Saving Model to file " << name << " \n";

    // Written whole under a name of its own and renamed only then, so that a
    // run killed (or failing) while it saves leaves an earlier file of the
    // name as it was, and never a file cut short under the name.
    const std::string part = name + kTemporarySuffix;
    bool written = false;
    // The file that cannot be made is named with the reason, not with the
    // byte counts of writes to a stream that never opened.
    std::string notMade;
    try {
        {
            Serialization_output_Channel channel(part);
            if (!channel.isOpen()) {
                notMade = folderRefusal(name, channel.openError(), kTemporarySuffixLength);
                throw std::runtime_error(notMade);
            }
            restart_trailer::writeHead(channel);
            const std::int32_t type = domain.get_analysis_type();
            channel.writeRaw(&type, sizeof type);
            const int result = domain.sendSelf(0, channel);
            const bool trailer = result >= 0 && restart_trailer::write(channel, trailerOf(domain, model, frozen, runDefect, history));
            channel.close();
            written = trailer && channel.good();
        }
        written = written && restart_trailer::appendChecksum(part);
    } catch (const std::exception& e) {
        if (notMade.empty())
            std::cerr << "Error: the restart file " << name << " could not be written: " << e.what() << "\n";
        else
            std::cerr << "Error: the restart file " << name << " could not be made: " << notMade << "\n";
    }
    std::error_code error;
    if (written) {
        std::filesystem::rename(part, name, error);
        if (error) {
            written = false;
            std::cerr << "Error: the restart file " << part << " could not take the name " << name << ": "
                      << error.message() << "\n";
        }
    }
    if (!written) {
        // A restart file that stops part way could never be read back.
        std::filesystem::remove(part, error);
        if (const std::string folder = unwritableFolder(name, kTemporarySuffixLength); notMade.empty() && !folder.empty())
            std::cerr << "Error: the restart file " << name << " cannot be written: " << folder << "\n";
        std::cerr << "Error: the model could not be written to the restart file " << name
                  << (std::filesystem::exists(name, error)
                          ? "; the earlier file of that name is left as it was."
                          : "; no restart file was kept.")
                  << "\n";
        return -1;
    }
    std::cout << " Model saved. \n";
    return 0;
}

int read(Domain& domain, const std::string& fileName, FEM_ObjectBroker& broker, std::string* modelName,
         std::optional<std::vector<int>>* stagePatterns, std::optional<restart_trailer::NodeRows>* runDefect,
         std::optional<restart_trailer::SchemeHistory>* history) {
    try {
        // A folder and an empty file open as files do, and fail at the first
        // read with the library's words: they are told as what they are.
        std::error_code error;
        if (std::filesystem::is_directory(fileName, error)) {
            std::cerr << "ERROR During Restart, " << fileName
                      << " is a folder, not a restart file: give the name of a file written by save model; the "
                         "model in use was left as it was.\n";
            return -1;
        }
        if (std::filesystem::is_regular_file(fileName, error) && std::filesystem::file_size(fileName, error) == 0 &&
            !error) {
            std::cerr << "ERROR During Restart, the file " << fileName
                      << " is empty: it is not a restart file (nothing was written to it); the model in use was "
                         "left as it was.\n";
            return -1;
        }
        // A device (/dev/null reads as nothing, /dev/zero never ends), a
        // FIFO (the file is read more than once) and a file the user may not
        // read or in a folder the user may not enter are named as such.
        if (const std::string why = text_file::whyUnreadable(fileName); !why.empty()) {
            std::cerr << "ERROR During Restart, " << why
                      << ": it is not read as a restart file; give the name of a file written by save model; the "
                         "model in use was left as it was.\n";
            return -1;
        }
        Serialization_input_Channel channel(fileName);
        if (!channel.isOpen()) {
            std::cerr << "Error: (restart model using file) cannot open the file " << fileName
                      << " (not found, or not readable): give the name of a restart file that save model, or the end "
                         "of a failed run, wrote (MODEL_STAGE_at_..._RESTART.vesk; a relative path is taken from the "
                         "folder the run was started in); the model in use was left as it was.\n";
            return -1;
        }
        const restart_trailer::Seal seal = restart_trailer::checkSeal(fileName);
        if (seal == restart_trailer::Seal::Broken) {
            std::cerr << "ERROR During Restart, the file " << fileName
                      << " does not match its checksum: it was damaged after it was written. The model in use was "
                         "left as it was.\n";
            return -1;
        }
        // A file that begins with the head mark was written with its checksum
        // at its end: without one, it was cut short (and whatever the cut left
        // of it, the model's name and the sections after it are lost).
        if (restart_trailer::marked(fileName)) {
            if (seal != restart_trailer::Seal::Intact) {
                std::error_code ignored;
                std::cerr << "ERROR During Restart, the file " << fileName << " was cut short after it was written ("
                          << std::filesystem::file_size(fileName, ignored)
                          << " bytes, without the checksum that ends every file of its kind). The model in use was "
                             "left as it was.\n";
                return -1;
            }
            char head[restart_trailer::headBytes];
            channel.readRaw(head, sizeof head);
        }
        std::int32_t type = -1;
        // A file too short to hold the analysis type is no restart file: one
        // of a few bytes would otherwise be told in the reader's own words.
        if (!restart_trailer::marked(fileName)) {
            std::error_code sizeError;
            const std::uintmax_t size = std::filesystem::file_size(fileName, sizeError);
            if (!sizeError && size < sizeof type) {
                std::cerr << "ERROR During Restart, the file " << fileName << " holds " << size
                          << (size == 1 ? " byte" : " bytes")
                          << ", too few for a restart file (one begins with the 8 bytes VESKSAVE): it is not a "
                             "restart file, or was cut short; the model in use was left as it was.\n";
                return -1;
            }
        }
        channel.readRaw(&type, sizeof type);
        if (type == -1) {
            std::cerr << "ERROR During Restart, cannot receive the analysis type!\n";
            return -1;
        }
        if (type < 0 || type > 5) {
            // A file this program wrote begins with its head mark (or, written
            // before the mark, with an analysis type of 0 to 5).
            if (!restart_trailer::marked(fileName))
                std::cerr << "ERROR During Restart, the file " << fileName
                          << " is not a restart file of this program (it does not begin as one does); the model in "
                             "use was left as it was.\n";
            else
                std::cerr << "ERROR During Restart, the analysis type " << type << " read from " << fileName
                          << " is not one of 0 to 5: the file is damaged. The model in use was left as it was.\n";
            return -1;
        }
        Domain::Staged staged = domain.receiveStaged(channel, broker);
        restart_trailer::Contents trailer;
        if (!staged || !restart_trailer::read(channel, fileName, seal == restart_trailer::Seal::Intact, trailer)) {
            std::cerr << "ERROR During Restart, the model in " << fileName
                      << " could not be read; the model in use was left as it was.\n";
            return -1;
        }
        // A script cannot give a name that holds a NUL byte (such a script is
        // not read), and the C library ends the names of the files made from
        // it at that byte: a file that holds one is damaged.
        if (trailer.modelName && trailer.modelName->find('\0') != std::string::npos) {
            std::cerr << "ERROR During Restart, the model name in " << fileName << " holds a NUL byte (at byte "
                      << trailer.modelName->find('\0') + 1 << " of " << trailer.modelName->size()
                      << "), which no model name can hold: the file is damaged. The model in use was left as it "
                         "was.\n";
            return -1;
        }
        const auto dofsOf = [&](int tag) { return Domain::stagedNodeDofs(*staged, tag); };
        if (trailer.schemeHistory) {
            const std::string fault = restart_trailer::historyFault(*trailer.schemeHistory, dofsOf);
            if (!fault.empty()) {
                std::cerr << "ERROR During Restart, the section of the saving run's scheme history in " << fileName
                          << " holds " << fault << ": no run leaves such a history, the file is damaged. The model "
                             "in use was left as it was.\n";
                return -1;
            }
        }
        if (trailer.runDefect) {
            const std::string fault = restart_trailer::rowsFault(*trailer.runDefect, dofsOf);
            if (!fault.empty()) {
                std::cerr << "ERROR During Restart, the section of the saving run's end in " << fileName << " holds "
                          << fault << ": no run leaves such an end, the file is damaged. The model in use was left "
                             "as it was.\n";
                return -1;
            }
        }
        if (trailer.activations) {
            const std::string fault = Domain::stageActivations(*staged, *trailer.activations);
            if (!fault.empty()) {
                std::cerr << "ERROR During Restart, the section of the displacements the elements count from in "
                          << fileName << " holds " << fault << ": no saved model holds such rows, the file is "
                          << "damaged. The model in use was left as it was.\n";
                return -1;
            }
        }
        addProducts(domain, trailer.products);
        const std::vector<int> olderEnergies = Domain::stagedOlderPlasticEnergies(*staged);
        if (domain.adoptStaged(channel, *staged) < 0) {
            std::cerr << "ERROR During Restart, the model in " << fileName << " could not be read.\n";
            return -1;
        }
        domain.set_analysis_type(type);
        if (modelName != nullptr) *modelName = trailer.modelName.value_or(std::string());
        if (stagePatterns != nullptr) *stagePatterns = trailer.stagePatterns;
        if (runDefect != nullptr) *runDefect = trailer.runDefect;
        if (history != nullptr) *history = trailer.schemeHistory;
        restoreElementDamping(domain, trailer.elementDamping, fileName);
        restoreCommittedStiffness(domain, trailer.committedStiffness, fileName);
        restoreInitialStiffness(domain, trailer.initialStiffness, fileName);
        restoreHeldCopies(domain, trailer.heldCopies, fileName);
        if (trailer.removedTogether)
            for (const auto& [with, pieces] : *trailer.removedTogether)
                for (int piece : pieces)
                    if (domain.getLoadPattern(piece) == nullptr) removed_loads::together()[piece] = with;
        restoreNodePenalties(domain, trailer.nodePenalties, fileName);
        restoreHistoryStatements(domain, trailer.historyStatements, fileName);
        restoreReactions(domain, trailer.reactions, fileName);
        addFields(domain, trailer.accelerationFields);
        restoreSettings(domain, trailer);
        noteOlderPlasticEnergies(olderEnergies, fileName);
        // Each element forms its forces once on the restored state, as the
        // last iteration before the save did, so that what the next stage
        // writes before its first step (element outputs included) describes
        // the restored model and not empty ones.
        const bool transient = type == 2 || type == 5;
        const bool staticEnd = type == 1;  // saved at the end of a static run
        ElementIter& elements = domain.getElements();
        while (Element* element = elements()) {
            if (staticEnd) element->restoredAtTheEndOfAStaticRun();
            element->update();
            if (transient)
                element->getResistingForceIncInertia();
            else
                element->getResistingForce();
            element->energiesFromRestoredState();
        }
        return 0;
    } catch (const std::exception& e) {
        // The reader's own words for a file that ends before what it holds
        // ("Failed to read 4 bytes from input stream! Read 0").
        if (std::string_view(e.what()).rfind("Failed to read", 0) == 0) {
            std::cerr << "ERROR During Restart, the file " << fileName
                      << " ends before the model it holds does: it was cut short, or is not a restart file of this "
                         "program; the model in use was left as it was.\n";
            return -1;
        }
        std::cerr << "ERROR During Restart from " << fileName << ": " << e.what()
                  << "\nThe model in use was left as it was.\n";
        return -1;
    }
}

}  // namespace restart
