#include "commands/stochastic_loads.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/EquiSolnAlgo.h"
#include "analysis/TransientIntegrators.h"
#include "commands/analysis.h"
#include "commands/model.h"
#include "commands/parameter_ranges.h"
#include "commands/record_checks.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "stochastic/StochasticTruss.h"
#include "stochastic/NumberLines.h"
#include "stochastic/RandomField.h"

namespace {

constexpr double defaultPenalty = 1e12;

using Paths = std::vector<std::vector<double>>;

// What distinguishes the four commands.
struct RandomLoad {
    const char* command;
    bool imposed;        // an imposed motion: penalty spring, terms j < P only
    double scale;        // S
    double penalty;      // K
    const char* startLine;  // printed with the node and P, or null
};

std::ostream& error(const char* command) { return std::cerr << "Error: (" << command << ") "; }

// The head of a refusal of load `number`: "Error: (command) Load N: ".
std::ostream& refusal(const char* command, int number) { return error(command) << "Load " << number << ": "; }

// The statements as the user writes them, which their refusals name.
constexpr const char* randomForceStatement = "add load to node type stochastic path_series";
constexpr const char* randomMotionStatement = "add load type imposed random motion";

// The statement's words, as a message names it: "add load # 10 to node # 13
// type stochastic path_series", "add load # 10 type imposed random motion to
// node # 13 dof ux" (`sign` "No" in place of "#"); `dof` 1-based among the
// node's `dofs` physical DOFs.
std::string statementWords(const RandomLoad& load, int number, int to_node, int dofs, int dof,
                           const char* sign = "#") {
    const std::string n = std::string(" ") + sign + " ";
    if (load.imposed)
        return "add load" + n + std::to_string(number) + " type imposed random motion to node" + n +
               std::to_string(to_node) + " dof " + dof_name(dof - 1, dofs);
    return "add load" + n + std::to_string(number) + " to node" + n + std::to_string(to_node) +
           " type stochastic path_series";
}

bool readPaths(const char* command, int number, const std::string& file, double time_step, Paths& paths) {
    std::string problem;
    std::vector<text_file::LineNumber> lines;
    if (!readNumberLines(file, paths, false, &problem, &lines)) {
        if (problem.empty())
            refusal(command, number) << "the series file \"" << file
                                     << "\" cannot be opened (not found, or not readable); the load is not added."
                                     << std::endl;
        else
            refusal(command, number) << problem << ": give the paths as numbers alone; the load is not added."
                                     << std::endl;
        return false;
    }
    // The paths as one reading of numbers, each with its line, for the check
    // of a column of times (the file is not opened again for it).
    number_file::Result read;
    for (std::size_t p = 0; p < paths.size(); ++p)
        for (double value : paths[p]) {
            read.values.push_back(value);
            read.lines.push_back(lines[p]);
        }
    if (refused_as_time_value_pairs(command, file, read, time_step,
                                    "paths of two values, one a line, a polynomial-chaos coefficient each",
                                    "Give each coefficient's path on a line of its own, its values at equal steps "
                                    "of time_step",
                                    true)) {
        paths.clear();
        return false;
    }
    return true;
}

int applyRandomLoad(const RandomLoad& load, int number, int to_node, int dof, double time_step,
                    int double_product_tag, const Paths& paths) {
    const char* command = load.command;
    // The numbers the load takes are checked once its histories are counted.
    if (refused_before_first_loading_stage(command, number)) return -1;
    const auto* tables = theDomain.getDoubleProducts();
    const auto stored = tables->find(double_product_tag);
    if (stored == tables->end() || stored->second == nullptr) {
        refusal(command, number) << "double product No " << double_product_tag
                                 << " does not exist: add it (add double product No " << double_product_tag
                                 << " ...) before the load; the load is not added." << std::endl;
        return -1;
    }
    Domain::ProductTable* table = stored->second;
    Node* node = existing_node(command, to_node, "the load is not added", "Load " + std::to_string(number));
    if (node == nullptr) return -1;
    const int P = node->getPolynomial_Chaos_Terms();
    if (P < 1) {
        refusal(command, number) << "node " << to_node
                                 << " carries no polynomial-chaos terms: give the load to a node of a stochastic "
                                    "model (add node ... polynomial_chaos_terms = ...); the load is not added."
                                 << std::endl;
        return -1;
    }
    const int place = named_dof(command, *node, dof);
    if (place < 0) return -1;
    dof = place + 1;
    std::vector<int> selfProducts;
    if (load.imposed) {
        const auto* selves = theDomain.getResponsePCSelfDoubleProducts();
        if (const auto found = selves->find(double_product_tag); found != selves->end()) selfProducts = found->second;
        if (static_cast<int>(selfProducts.size()) < P) {
            refusal(command, number) << "the response self double products of double product No "
                                     << double_product_tag << " hold " << selfProducts.size() << " terms, and node "
                                     << to_node << " has " << P
                                     << ": give a double product of the node's terms; the load is not added."
                                     << std::endl;
            return -1;
        }
    }

    // Every entry is checked before the first pattern is built.
    std::vector<int> keys;
    for (const auto& [j, pair] : *table) {
        if (pair.size() != 2) {
            refusal(command, number) << "double product No " << double_product_tag << " holds " << pair.size()
                                     << " numbers for response term " << j
                                     << ", where a double product holds an input term and its product: give a "
                                        "double product of two fields; the load is not added."
                                     << std::endl;
            return -1;
        }
        if (load.imposed && j >= P) continue;
        if (j < 0 || (dof - 1) * P + j >= node->getNumberDOF()) {
            refusal(command, number) << "double product No " << double_product_tag << " has response term " << j
                                     << ", beyond the DOFs of node " << to_node
                                     << ": give a double product of the node's terms; the load is not added."
                                     << std::endl;
            return -1;
        }
        if (pair[0] < 0 || pair[0] >= static_cast<int>(paths.size())) {
            refusal(command, number) << "double product No " << double_product_tag << " names input term "
                                     << pair[0] << " but there are " << paths.size()
                                     << " coefficient paths: give a path for each input term; the load is not "
                                        "added."
                                     << std::endl;
            return -1;
        }
        keys.push_back(j);
    }
    std::sort(keys.begin(), keys.end());

    // One history a term, numbered upward from the load's number: every
    // number is free before the first history goes in, so that a refused
    // statement leaves nothing behind.
    const int count = static_cast<int>(keys.size());
    const std::string words = statementWords(load, number, to_node, node->getNumberDOF() / P, dof);
    if (refused_for_load_numbers_taken(words, number, count, "force histories")) return -1;
    std::string holder = "load No " + std::to_string(number) + " (" +
                         statementWords(load, number, to_node, node->getNumberDOF() / P, dof, "No") + " ...)";
    if (count > 1)
        holder += ", whose " + std::to_string(count) + " force histories take the numbers " + std::to_string(number) +
                  " to " + std::to_string(number + count - 1);
    int tag = number;
    for (int j : keys) {
        const std::vector<int>& pair = table->at(j);
        auto pattern = std::make_unique<PathSeries_Force_TimeHistory>(
            tag, to_node, (dof - 1) * P + j + 1, time_step, pair[1] * load.scale, paths[pair[0]]);
        pattern->setStatement(holder);
        if (!theDomain.addLoadPattern(pattern.get())) {
            // The store refused after its own message: the histories added
            // are taken out again.
            for (int added = number; added < tag; ++added) delete theDomain.removeLoadPattern(added);
            return -1;
        }
        pattern.release();
        ++tag;
    }
    if (load.imposed)
        for (int k = 0; k < P; ++k) node->addNodalPenaltyStiffness(selfProducts[k] * load.penalty, (dof - 1) * P + k);
    if (load.startLine != nullptr) std::cout << load.startLine << to_node << " is: " << P << std::endl;
    return 0;
}

}  // namespace

int add_stochastic_force_time_history_path_series(int number, int to_node, int dof, double time_step,
                                                  double force_value, int double_product_tag,
                                                  std::string series_file) {
    const RandomLoad load{randomForceStatement, false, force_value, 0.0, nullptr};
    if (!ranges_hold(load.command, "Load", number,
                     parameter_ranges::fault_of("add_stochastic_force_time_history_path_series",
                                                {to_node, dof, time_step, force_value, double_product_tag,
                                                 series_file})))
        return -1;
    Paths paths;
    if (!readPaths(load.command, number, series_file, time_step, paths)) return -1;
    return applyRandomLoad(load, number, to_node, dof, time_step, double_product_tag, paths);
}

int imposed_random_motion_series_default_penalty(int number, int to_node, int dof, double time_step,
                                                 double displacement_scale_unit, int double_product_tag,
                                                 std::string series_file) {
    const RandomLoad load{randomMotionStatement, true, displacement_scale_unit * defaultPenalty, defaultPenalty,
                          "Nodal PC term for Node # "};
    if (!ranges_hold(load.command, "Load", number,
                     parameter_ranges::fault_of("imposed_random_motion_series_default_penalty",
                                                {to_node, dof, time_step, displacement_scale_unit,
                                                 double_product_tag, series_file})))
        return -1;
    Paths paths;
    if (!readPaths(load.command, number, series_file, time_step, paths)) return -1;
    return applyRandomLoad(load, number, to_node, dof, time_step, double_product_tag, paths);
}

int imposed_random_motion_series_usr_specified_penalty(int number, int to_node, int dof, double time_step,
                                                       double displacement_scale_unit, double penalty_stiffness,
                                                       int double_product_tag, std::string series_file) {
    const RandomLoad load{randomMotionStatement, true, displacement_scale_unit * penalty_stiffness,
                          penalty_stiffness, "Imposed Random Motion Nodal PC term for Node # "};
    if (!ranges_hold(load.command, "Load", number,
                     parameter_ranges::fault_of("imposed_random_motion_series_usr_specified_penalty",
                                                {to_node, dof, time_step, displacement_scale_unit,
                                                 penalty_stiffness, double_product_tag, series_file})))
        return -1;
    Paths paths;
    if (!readPaths(load.command, number, series_file, time_step, paths)) return -1;
    return applyRandomLoad(load, number, to_node, dof, time_step, double_product_tag, paths);
}

int imposed_random_motion_process_usr_specified_penalty(int number, int to_node, int dof, double time_step,
                                                        double displacement_scale_unit,
                                                        int displacement_random_field_number,
                                                        double penalty_stiffness, int double_product_tag) {
    const RandomLoad load{randomMotionStatement, true, displacement_scale_unit * penalty_stiffness,
                          penalty_stiffness, nullptr};
    if (!ranges_hold(load.command, "Load", number,
                     parameter_ranges::fault_of("imposed_random_motion_process_usr_specified_penalty",
                                                {to_node, dof, time_step, displacement_scale_unit,
                                                 displacement_random_field_number, penalty_stiffness,
                                                 double_product_tag})))
        return -1;
    const auto* fields = theDomain.getRandomFields();
    const auto stored = fields->find(displacement_random_field_number);
    if (stored == fields->end() || stored->second == nullptr) {
        refusal(load.command, number) << "random field No " << displacement_random_field_number
                                      << " does not exist: add it (add random field No "
                                      << displacement_random_field_number
                                      << " ...) before the load; the load is not added." << std::endl;
        return -1;
    }
    RandomField* field = stored->second;
    if (!field->get_Is_PC_KL_computed()) {
        refusal(load.command, number) << "random field No " << displacement_random_field_number
                                      << " has no coefficients yet: expand it (Hermite polynomial chaos karhunen "
                                         "Loeve expansion to random field No "
                                      << displacement_random_field_number
                                      << " ...) before the load; the load is not added." << std::endl;
        return -1;
    }
    const int T = field->get_num_PCterms();
    const int R = field->get_num_RVs();
    const std::vector<double>& C = field->get_total_PC_coeff();
    // Each variable's block of coefficients holds the field's whole
    // expansion, also after its terms were truncated to T (set random field
    // ... polynomial_chaos_terms): term t of variable r is C[r * block + t].
    const std::size_t block = R > 0 ? C.size() / static_cast<std::size_t>(R) : 0;
    if (R > 0 && (block < static_cast<std::size_t>(std::max(T, 0)) || C.size() % static_cast<std::size_t>(R) != 0)) {
        refusal(load.command, number) << "random field No " << displacement_random_field_number << " holds "
                                      << C.size() << " coefficients, not " << T << " terms or more for each of its "
                                      << R << " variables: expand the field before the load; the load is not added."
                                      << std::endl;
        return -1;
    }
    Paths paths(std::max(T, 0), std::vector<double>(std::max(R, 0)));
    for (int t = 0; t < T; ++t)
        for (int r = 0; r < R; ++r) paths[t][r] = C[static_cast<std::size_t>(r) * block + t];
    return applyRandomLoad(load, number, to_node, dof, time_step, double_product_tag, paths);
}

bool refused_for_stochastic_run(const char* command) {
    const auto* newmark = dynamic_cast<const Newmark*>(theTransientIntegrator);
    if (newmark == nullptr || !newmark->solvesForDisplacements()) {
        error(command) << "the stochastic transient run steps by Newmark's rule in displacements alone (its "
                          "incremental form): define dynamic integrator Newmark with gamma = 0.5 beta = 0.25; "
                          "nothing is run."
                       << std::endl;
        return true;
    }
    if (dynamic_cast<const Linear*>(theAlgorithm) == nullptr) {
        error(command) << "the stochastic transient run takes one solve a step (its incremental form has no "
                          "iterations to converge): define algorithm With_no_convergence_check; nothing is run."
                       << std::endl;
        return true;
    }
    return false;
}

namespace {

// The force the loads of a run put on one DOF: c + r t over the run's time
// (or load factor) t from the loads whose factor is known before the run (a
// held load's, a constant or a linear one's), beside the loads that follow a
// record, whose values over the run are not.
struct DofForce {
    double constant = 0.0, rate = 0.0;
    double constantSize = 0.0, rateSize = 0.0;  // the sums of the terms' sizes
    int records = 0;                             // loads of a record, not 0 throughout
    void add(double c, double r) {
        constant += c;
        rate += r;
        constantSize += std::fabs(c);
        rateSize += std::fabs(r);
    }
    // Whether the force surely acts in the run. The known part acts unless
    // its terms cancel (to their round-off): at a time, or growing with it.
    // A load of a record acts alone; beside other loads it may cancel them,
    // which only the run's steps show.
    bool acts() const {
        const bool known = std::fabs(constant) > 1e-12 * constantSize || std::fabs(rate) > 1e-12 * rateSize;
        return records == 0 ? known : records == 1 && !known;
    }
};

// A factor c + r t of a load not held, as the run applies it: in a stage
// that began later than 0 (a run given its start time), a load that goes on
// from a held copy of itself counts from that start, r (t - start). False
// while it is not decided whether it does (at the stage's first run).
bool as_applied(const LoadPattern& pattern, double& c, double r) {
    const double start = theDomain.getStageStartTime();
    if (start == 0.0) return true;
    if (pattern.getGrowth() == LoadPattern::Growth::undecided) return false;
    if (pattern.growsFromStageStart()) c = -r * start;
    return true;
}

// What the loads of the run put on the free DOFs of the nodes (node tag,
// 0-based DOF): nodal loads and force histories, of this stage and held
// from earlier ones, each at its factor. A force on a held DOF goes into
// the support and moves nothing.
std::map<std::pair<int, int>, DofForce> forces_of_the_run() {
    const std::set<std::pair<int, int>> held = held_dofs();
    std::map<std::pair<int, int>, DofForce> forces;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (auto* history = dynamic_cast<ForceTimeHistory*>(pattern)) {
            const std::pair<int, int> at{history->getNodeTag(), history->getDofNumber() - 1};
            if (held.count(at) != 0) continue;
            // A held history keeps the force it last gave; a linear one
            // grows by its size a unit of time.
            double c = 0.0;
            if (history->LoadPattern::isLoadConstant())
                forces[at].add(history->getLastFactor(), 0.0);
            else if (auto* path = dynamic_cast<PathSeries_Force_TimeHistory*>(history))
                forces[at].records += path->peakForce() != 0.0 ? 1 : 0;
            else if (history->getSize() == 0.0)
                continue;
            else if (as_applied(*history, c, history->getSize()))
                forces[at].add(c, history->getSize());
            else
                ++forces[at].records;
            continue;
        }
        // The pattern's loads on each DOF, summed: one factor scales them.
        std::map<std::pair<int, int>, double> scaled, unscaled;
        NodalLoadIter& loads = pattern->getNodalLoads();
        while (NodalLoad* load = loads()) {
            const Vector* force = load->getLoad();
            if (force == nullptr) continue;
            for (int i = 0; i < force->size(); ++i)
                if ((*force)(i) != 0.0 && held.count({load->getNodeTag(), i}) == 0)
                    (load->isConstant() ? unscaled : scaled)[{load->getNodeTag(), i}] += (*force)(i);
        }
        for (const auto& [at, value] : unscaled) forces[at].add(value, 0.0);
        if (scaled.empty()) continue;
        TimeSeries* series = pattern->getTimeSeries();
        double c = 0.0, r = 0.0;
        bool known = true;
        if (pattern->isLoadConstant()) {
            c = pattern->getLoadFactor();
        } else if (series == nullptr) {
            continue;
        } else if (dynamic_cast<FactorSeries*>(series) != nullptr) {
            // A constant or a linear factor: read at two times.
            c = series->getFactor(0.0);
            r = series->getFactor(1.0) - c;
            known = as_applied(*pattern, c, r);
        } else {
            known = false;
        }
        for (const auto& [at, value] : scaled) {
            if (known)
                forces[at].add(c * value, r * value);
            else
                ++forces[at].records;
        }
    }
    return forces;
}

}  // namespace

bool refused_for_beams_sheared_both_ways(const char* command) {
    std::vector<StochasticTruss*> beams;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements())
        if (auto* beam = dynamic_cast<StochasticTruss*>(element); beam != nullptr && beam->shearsOneWayOnly())
            beams.push_back(beam);
    if (beams.empty()) return false;
    std::map<int, std::set<int>> loaded;
    for (const auto& [at, force] : forces_of_the_run())
        if (force.acts()) loaded[at.first].insert(at.second);
    // A beam whose own node is loaded along both directions across its axis,
    // neither held there, shears along both at the first step that loads them.
    for (StochasticTruss* beam : beams) {
        const auto& R = beam->getRotation();
        const ID& ends = beam->getExternalNodes();
        bool along[2] = {false, false};
        for (int e = 0; e < 2; ++e) {
            const auto found = loaded.find(ends(e));
            const Node* node = theDomain.getNode(ends(e));
            if (found == loaded.end() || node == nullptr) continue;
            const int terms = node->termsPerDof();
            for (int dof : found->second) {
                const int direction = dof / terms;
                if (direction > 2) continue;
                for (int a = 0; a < 2; ++a)
                    if (std::fabs(R[1 + a][direction]) > 1e-12) along[a] = true;
            }
        }
        if (along[0] && along[1]) {
            (void)command;
            beam->sayShearedBothWays(std::cerr, "would be sheared by the loads on its free nodes", "Nothing is run.");
            return true;
        }
    }
    return false;
}
