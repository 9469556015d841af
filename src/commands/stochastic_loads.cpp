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

bool readPaths(const char* command, const std::string& file, double time_step, Paths& paths) {
    if (refused_as_time_value_pairs(command, file, time_step,
                                    "paths of two values, one a line, a polynomial-chaos coefficient each",
                                    "Give each coefficient's path on a line of its own, its values at equal steps "
                                    "of time_step",
                                    true))
        return false;
    std::string problem;
    if (readNumberLines(file, paths, false, &problem)) return true;
    if (problem.empty())
        error(command) << "cannot open the series file \"" << file << "\"; no load is added" << std::endl;
    else
        error(command) << problem << "; no load is added" << std::endl;
    return false;
}

int applyRandomLoad(const RandomLoad& load, int number, int to_node, int dof, double time_step,
                    int double_product_tag, const Paths& paths) {
    const char* command = load.command;
    // The numbers the load takes are checked once its histories are counted.
    if (refused_before_first_loading_stage(command, number)) return -1;
    Domain::ProductTable* table = theDomain.getDoubleProduct(double_product_tag);
    if (table == nullptr) {
        error(command) << "there is no double product number " << double_product_tag << "; no load is added"
                       << std::endl;
        return -1;
    }
    Node* node = theDomain.getNode(to_node);
    if (node == nullptr) {
        error(command) << "there is no node number " << to_node << "; no load is added" << std::endl;
        return -1;
    }
    const int P = node->getPolynomial_Chaos_Terms();
    if (load.startLine != nullptr) std::cout << load.startLine << to_node << " is: " << P << std::endl;
    if (P < 1) {
        error(command) << "node " << to_node << " carries no polynomial chaos terms; no load is added" << std::endl;
        return -1;
    }
    const int place = named_dof(command, *node, dof);
    if (place < 0) return -1;
    dof = place + 1;
    if (!(time_step > 0.0)) {
        error(command) << "the time step must be above 0 (it is " << time_step << " s); no load is added"
                       << std::endl;
        return -1;
    }
    std::vector<int> selfProducts;
    if (load.imposed) {
        selfProducts = theDomain.getResponsePCSelfDoubleProduct(double_product_tag);
        if (static_cast<int>(selfProducts.size()) < P) {
            std::cerr << "Error:: " << command << "() - Dimension does not match!" << std::endl;
            error(command) << "the response self double products of number " << double_product_tag << " hold " << selfProducts.size() << " terms, node " << to_node
                           << " has " << P << "; no load is added" << std::endl;
            return -1;
        }
    }

    // Every entry is checked before the first pattern is built.
    std::vector<int> keys;
    for (const auto& [j, pair] : *table) {
        if (pair.size() != 2) {
            std::cerr << "Double product pair for forming stochastic force vector should be of size 2!" << std::endl;
            std::cout << "Current size for doubleproduct_pair is: " << pair.size() << std::endl;
            return -1;
        }
        if (load.imposed && j >= P) continue;
        if (j < 0 || (dof - 1) * P + j >= node->getNumberDOF()) {
            error(command) << "the double product " << double_product_tag << " has response term " << j
                           << ", beyond the DOFs of node " << to_node << "; no load is added" << std::endl;
            return -1;
        }
        if (pair[0] < 0 || pair[0] >= static_cast<int>(paths.size())) {
            error(command) << "the double product " << double_product_tag << " names input term " << pair[0]
                           << " but there are " << paths.size() << " coefficient paths; no load is added"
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
    return 0;
}

}  // namespace

int add_stochastic_force_time_history_path_series(int number, int to_node, int dof, double time_step,
                                                  double force_value, int double_product_tag,
                                                  std::string series_file) {
    const RandomLoad load{"add_stochastic_force_time_history_path_series", false, force_value, 0.0, nullptr};
    Paths paths;
    if (!readPaths(load.command, series_file, time_step, paths)) return -1;
    return applyRandomLoad(load, number, to_node, dof, time_step, double_product_tag, paths);
}

int imposed_random_motion_series_default_penalty(int number, int to_node, int dof, double time_step,
                                                 double displacement_scale_unit, int double_product_tag,
                                                 std::string series_file) {
    const RandomLoad load{"imposed_random_motion_series_default_penalty", true,
                          displacement_scale_unit * defaultPenalty, defaultPenalty, "Nodal PC term for Node # "};
    Paths paths;
    if (!readPaths(load.command, series_file, time_step, paths)) return -1;
    return applyRandomLoad(load, number, to_node, dof, time_step, double_product_tag, paths);
}

int imposed_random_motion_series_usr_specified_penalty(int number, int to_node, int dof, double time_step,
                                                       double displacement_scale_unit, double penalty_stiffness,
                                                       int double_product_tag, std::string series_file) {
    const RandomLoad load{"imposed_random_motion_series_usr_specified_penalty", true,
                          displacement_scale_unit * penalty_stiffness, penalty_stiffness,
                          "Imposed Random Motion Nodal PC term for Node # "};
    Paths paths;
    if (!readPaths(load.command, series_file, time_step, paths)) return -1;
    return applyRandomLoad(load, number, to_node, dof, time_step, double_product_tag, paths);
}

int imposed_random_motion_process_usr_specified_penalty(int number, int to_node, int dof, double time_step,
                                                        double displacement_scale_unit,
                                                        int displacement_random_field_number,
                                                        double penalty_stiffness, int double_product_tag) {
    const RandomLoad load{"imposed_random_motion_process_usr_specified_penalty", true,
                          displacement_scale_unit * penalty_stiffness, penalty_stiffness, nullptr};
    RandomField* field = theDomain.getRandomField(displacement_random_field_number);
    if (field == nullptr) {
        error(load.command) << "there is no random field number " << displacement_random_field_number
                            << "; no load is added" << std::endl;
        return -1;
    }
    const int T = field->get_num_PCterms();
    const int R = field->get_num_RVs();
    const std::vector<double>& C = field->get_total_PC_coeff();
    const long long needed = static_cast<long long>(std::max(T, 0)) * std::max(R, 0);
    if (needed != static_cast<long long>(C.size())) {
        std::cerr << "imposed_random_motion_process_usr_specified_penalty() - Input displacement random field size is "
                     "not consistent!"
                  << std::endl;
        if (needed > static_cast<long long>(C.size())) {
            error(load.command) << "random field " << displacement_random_field_number << " holds " << C.size()
                                << " coefficients, fewer than its " << T << " terms times " << R
                                << " variables; no load is added" << std::endl;
            return -1;
        }
    }
    Paths paths(std::max(T, 0), std::vector<double>(std::max(R, 0)));
    for (int t = 0; t < T; ++t)
        for (int r = 0; r < R; ++r) paths[t][r] = C[static_cast<std::size_t>(r) * T + t];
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
