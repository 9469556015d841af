#include "commands/model.h"
#include "commands/parameter_ranges.h"
#include "commands/helpers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <iostream>
#include <vector>

#include "analysis/KeptPrecision.h"
#include "domain/ParameterChecks.h"
#include "commands/session.h"
#include "commands/motion_starts.h"
#include "commands/stage_start.h"
#include "domain/ContactWatch.h"
#include "domain/Damping.h"
#include "domain/DofNames.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/ElementalLoad.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TiedDofs.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "language/VESKunits.h"
#include "language/zuvexceptions.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"

namespace {

int equaldof_counter = 0;

// The statements as the user writes them, which their refusals name.
const char* const fixNode = "fix node";
const char* const tieStatement = "add constraint equal_dof";

std::ostream& error_of(const char* function)
{
    return std::cerr << "Error: (" << function << ") ";
}


} // namespace

int refuse_absent(const char* statement, const std::string& what, const char* kind)
{
    error_of(statement) << what << " does not exist: give the number of " << kind
                        << " of the model; nothing is removed." << std::endl;
    return -1;
}

std::string dof_names(int count)
{
    std::string names;
    for (int d = 0; d < count; ++d)
        names += (d > 0 ? ", " : "") + std::string(dof_name(d, count));
    return names;
}

Node* existing_node(const char* statement, int tag, const char* outcome, const std::string& subject)
{
    Node* node = theDomain.getNode(tag);
    if (node == nullptr)
        error_of(statement) << (subject.empty() ? "" : subject + ": ") << "node " << tag
                            << " does not exist: add it (add node No " << tag
                            << " ...) before the statement that uses it; " << outcome << "." << std::endl;
    return node;
}

int named_dof(const char* function, Node& node, int number, const char* loadedBy)
{
    const int count = node.physicalDofs();
    const int place = dof_place(number) - 1;
    const char* name = dof_number_name(number);
    if (name != nullptr && place >= 0 && place < count && std::string(dof_name(place, count)) == name)
        return place;
    error_of(function) << "Node " << node.getTag() << " has " << count << " DOFs (" << dof_names(count) << ")";
    if (node.termsPerDof() > 1)
        std::cerr << " of " << node.termsPerDof() << " polynomial-chaos terms each";
    std::cerr << ": it has no " << (name != nullptr ? std::string(name) : "DOF " + std::to_string(number));
    if (loadedBy != nullptr)
        std::cerr << ", which " << loadedBy << " loads";
    std::cerr << ": name one of its DOFs; the statement is not taken." << std::endl;
    return -1;
}

namespace {

// Whether the node has the 0-based DOF (a place the program computes, not a
// name a statement gave); otherwise an error naming its DOFs.
bool has_dof(const char* function, Node& node, int dof)
{
    if (dof >= 0 && dof < node.getNumberDOF())
        return true;
    error_of(function) << "Node " << node.getTag() << " has " << node.getNumberDOF() << " DOFs ("
                       << dof_names(node.getNumberDOF()) << "): it has no DOF " << dof + 1 << std::endl;
    return false;
}

// The support (a fix or a single point constraint) that holds the node's
// 0-based DOF, or null.
SP_Constraint* support_at(int node, int dof)
{
    SP_ConstraintIter& sps = theDomain.getSPs();
    while (SP_Constraint* sp = sps())
        if (sp->getNodeTag() == node && sp->getDOF_Number() == dof)
            return sp;
    return nullptr;
}

// Whether an active uniform acceleration with an initial velocity gives the
// node's DOF its velocity: the DOF along its direction (the mean term's on a
// node of polynomial-chaos terms) or the pore fluid's displacement beside it
// (Ux beside ux on a u-p-U node).
bool given_initial_velocity(const Node& node, int dof)
{
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        const auto* uniform = dynamic_cast<UniformExcitation*>(pattern);
        if (uniform == nullptr || uniform->isLoadConstant() || uniform->getInitialVelocity() == 0.0)
            continue;
        const int along = uniform->getDof();
        if (along < 0 || along >= node.physicalDofs())
            continue;
        if (dof == node.meanTermDof(along))
            return true;
        if (along < 3 && std::string("U") + "xyz"[along] == dof_name(dof, node.getNumberDOF()))
            return true;
    }
    return false;
}

// A support or a single point constraint holds its DOF at rest, from the
// statement on: given to a DOF that moves (after a transient run), it stops
// it at once. Said once for a node at a state, naming its velocity (a pore
// pressure's rate of change), where it is beyond round-off of a model at
// rest.
void warn_of_moving_dof_stopped(const char* function, int node, int dof)
{
    Node* at = theDomain.getNode(node);
    if (at == nullptr || dof < 0 || dof >= at->getNumberDOF())
        return;
    const double v = at->getVel()(dof);
    const std::string unit = dof_unit(dof, at->getNumberDOF());
    if (v == 0.0 || !moves_beyond_round_off(v, unit))
        return;
    // A uniform acceleration's initial velocity is relative to the ground: a
    // support given after it along its direction takes it back on purpose
    // (a node held to the base moves with the ground).
    if (given_initial_velocity(*at, dof) || !first_told_of_stopped_node(node))
        return;
    if (unit == "Pa") {
        std::cerr << "WARNING: (" << function << ") the pore pressure of node " << node << " changes at " << v
                  << " Pa/s: the statement holds it at one value and stops its change at once, before any step "
                     "(its rate 0 from then on, whatever the flow around it). To let the pressure go on under the "
                     "model's own flow, leave the DOF free; to bring it to a value over a time of your choosing, "
                     "give it an imposed motion that starts at its pressure, at its rate."
                  << std::endl;
        return;
    }
    std::cerr << "WARNING: (" << function << ") node " << node << " moves along "
              << dof_name(dof, at->getNumberDOF()) << " at " << v << " " << unit << "/s"
              << ": the statement holds the DOF at rest and stops it at once, before any step (its velocity 0, "
                 "the kinetic energy of that motion gone with no force that took it). To let the node come to "
                 "rest under the model's own forces, leave the DOF free; to bring it to rest over a time of your "
                 "choosing, give it an imposed motion that starts where it stands, at its velocity."
              << std::endl;
}

int add_support(const char* function, int node, int dof, double value, bool totalValue = false)
{
    warn_of_moving_dof_stopped(function, node, dof);
    auto* sp = new SP_Constraint(0, node, dof, value, true, totalValue);
    if (!theDomain.addSP_Constraint(sp)) {
        delete sp;
        error_of(function) << "SP_Constraint could not be added to the domain " << std::endl;
        return -1;
    }
    return 0;
}

int set_diagonal_mass(int number, std::initializer_list<double> masses)
{
    Node* node = existing_node("add mass to node", number, "no mass is added");
    if (node == nullptr)
        return -1;
    // A lumped mass or inertia of zero is none; a negative one would turn
    // the node's inertia force against its acceleration.
    // Three or six masses are named as the statements name them (mx, my, mz,
    // Imx, Imy, Imz); seven, one a DOF, by their place.
    static const char* const named[] = {"mx", "my", "mz", "Imx", "Imy", "Imz"};
    static const char* const placed[] = {"m1", "m2", "m3", "m4", "m5", "m6", "m7"};
    const bool byPlace = masses.size() > 6;
    ParameterChecks checks;
    int k = 0;
    for (double m : masses) {
        checks.notNegative(byPlace ? placed[k] : named[k], m, !byPlace && k >= 3 ? " kg*m^2" : " kg");
        ++k;
    }
    if (!checks.passed("add mass to node", number, "Node", "no mass is added to it"))
        return -1;
    // On a node of polynomial-chaos terms a mass acts on every term of its
    // direction, by each term's norm E[Psi_i^2], which the node does not
    // know (the stochastic shear beam takes it from its triple product).
    if (node->termsPerDof() > 1) {
        error_of("add mass to node") << "Node " << number << " carries " << node->termsPerDof()
                                     << " polynomial-chaos terms of each DOF, whose mass is the mass times each "
                                        "term's norm E[Psi_i^2], which a node does not know; give it through the "
                                        "mass_density of the stochastic shear beams at the node. No mass is added "
                                        "to it."
                                     << std::endl;
        return -1;
    }
    // Three masses are a point mass on the node's translations, the first
    // three DOFs of every node: on a beam's or shell's node of six DOFs its
    // rotational inertia is 0, on a u-p or u-p-U node of four or seven the
    // pore pressure and the fluid's displacements carry none. Six or seven
    // masses are one a DOF of a node of as many.
    const int given = static_cast<int>(masses.size());
    const int order = node->getNumberDOF();
    const bool translations = given == 3 && (order == 4 || order == 6 || order == 7);
    if (order != given && !translations) {
        std::cerr << "Error: (add mass to node) Node " << number << ": it has " << order << " DOFs, and ";
        if (given == 6)
            std::cerr << "the six values mx my mz Imx Imy Imz are for a node of six (a beam's or a shell's); give "
                         "its mass as mx my mz";
        else
            std::cerr << given << " masses are for a node of " << given
                      << " DOFs; give a node of 3, 4, 6 or 7 DOFs its mass as mx my mz, one of 6 with Imx Imy Imz "
                         "as well";
        std::cerr << "; no mass is added to it." << std::endl;
        return -1;
    }
    Matrix mass(order, order);
    int i = 0;
    for (double m : masses) {
        mass(i, i) = m;
        ++i;
    }
    if (TiedDofs::setNodeMass(theDomain, number, mass) != 0) {
        error_of("add mass to node") << "Mass could not be added to the node " << std::endl;
        return -1;
    }
    return 0;
}

int add_tie(const char* function, int master, int slave, const Matrix& constraint, const ID& constrained,
            const ID& retained)
{
    // A tie to a node that does not exist would hold the other node's DOFs
    // at zero without a word.
    Node* masterNode = existing_node(function, master, "no tie is added");
    Node* slaveNode = masterNode != nullptr ? existing_node(function, slave, "no tie is added") : nullptr;
    if (masterNode == nullptr || slaveNode == nullptr)
        return -1;
    for (int k = 0; k < constrained.size(); ++k)
        if (!has_dof(function, *slaveNode, constrained(k)))
            return -1;
    for (int k = 0; k < retained.size(); ++k)
        if (!has_dof(function, *masterNode, retained(k)))
            return -1;
    auto* mp = new MP_Constraint(next_equaldof_tag(), master, slave, constraint, constrained, retained);
    if (!theDomain.addMP_Constraint(mp)) {
        delete mp;
        error_of(function) << "MP_Constraint could not be added to the domain " << std::endl;
        return -1;
    }
    ++equaldof_counter;
    return 0;
}

// Ties slave DOFs to master DOFs, pair by pair (the numbers of their names,
// dof2number); on nodes of polynomial-chaos terms each pair ties its DOFs
// term by term.
int tie_dofs(const char* function, int master, int slave, const std::vector<std::pair<int, int>>& pairs)
{
    Node* masterNode = existing_node(function, master, "no tie is added");
    Node* slaveNode = masterNode != nullptr ? existing_node(function, slave, "no tie is added") : nullptr;
    if (masterNode == nullptr || slaveNode == nullptr)
        return -1;
    const int terms = masterNode->termsPerDof();
    if (slaveNode->termsPerDof() != terms) {
        error_of(function) << "nodes " << master << " and " << slave << " carry " << terms << " and "
                           << slaveNode->termsPerDof()
                           << " polynomial-chaos terms of each DOF: a tie joins nodes of as many terms; no tie is "
                              "added"
                           << std::endl;
        return -1;
    }
    std::vector<std::pair<int, int>> places;
    for (const auto& [masterDof, slaveDof] : pairs) {
        const int masterPlace = named_dof(function, *masterNode, masterDof);
        const int slavePlace = masterPlace < 0 ? -1 : named_dof(function, *slaveNode, slaveDof);
        if (slavePlace < 0)
            return -1;
        places.emplace_back(masterPlace, slavePlace);
    }
    const int n = static_cast<int>(pairs.size()) * terms;
    ID constrained(n), retained(n);
    Matrix identity(n, n);
    int i = 0;
    for (const auto& [masterPlace, slavePlace] : places)
        for (int t = 0; t < terms; ++t) {
            retained(i) = masterNode->meanTermDof(masterPlace) + t;
            constrained(i) = slaveNode->meanTermDof(slavePlace) + t;
            identity(i, i) = 1.0;
            ++i;
        }
    return add_tie(function, master, slave, identity, constrained, retained);
}

// A tie of a node to itself (of a DOF to itself) ties nothing: it is
// skipped, naming the node and the statement, and the script goes on.
void warn_of_tie_to_itself(const char* function, int node, const std::string& statement)
{
    std::cout << "Warning: (" << function << ") Skipping Equal_Dof constraint applied to the same node: " << statement
              << " ties node " << node
              << " to itself, which ties nothing; no tie is added. Give the node to tie as the slave node (or "
                 "the master)."
              << std::endl;
}

int add_equaldof(int master, int slave, std::initializer_list<int> dofs)
{
    if (master == slave) {
        warn_of_tie_to_itself(tieStatement, master,
                              "add constraint equal_dof with master node No " + std::to_string(master) +
                                  " and slave node No " + std::to_string(slave) + " ...");
        return 0;
    }
    std::vector<std::pair<int, int>> pairs;
    for (int dof : dofs)
        pairs.emplace_back(dof, dof);
    return tie_dofs(tieStatement, master, slave, pairs);
}

// The element's spelling of a stiffness choice of the input language.
std::string element_stiffness_choice(const std::string& choice)
{
    static const char* const languageWord = "Last_Committed_Stiffness";
    static const char* const elementWord = "Last_Commited_Stiffness";
    return choice == languageWord ? std::string(elementWord) : choice;
}

// The damping objects defined, by tag with their kind, and whether a statement
// has given each to an element or a node since it was defined.
struct DampingUse {
    std::string kind;
    bool given = false;
    bool toElement = false;
    bool warned = false;
};
std::map<int, DampingUse> damping_uses;

// Significant digits for a list of bounds, 4 at least: enough that each
// bound prints within a tenth of its distance to the nearest other bound
// (so that bounds 1e-5 apart near 1 read 0.999995 and 1.000005, not 1 and 1),
// 17 at most (every double then prints as itself).
int digits_telling_apart(const std::vector<double>& values)
{
    int digits = 4;
    for (double v : values) {
        double gap = std::numeric_limits<double>::infinity();
        for (double w : values)
            if (w != v)
                gap = std::min(gap, std::fabs(w - v));
        if (v == 0.0 || std::isinf(gap))
            continue;
        // Printed to n digits, v is off by half a unit of its n-th digit,
        // 0.5 10^(e - n + 1) for its decimal exponent e.
        const double e = std::floor(std::log10(std::fabs(v)));
        digits = std::max(digits, static_cast<int>(std::ceil(e + 1.0 - std::log10(gap / 5.0))));
    }
    return std::min(digits, 17);
}

// The ranges of the damping function where it is negative, in lambda and in
// the circular frequency w = sqrt(lambda): "for lambda between 1 and 2 1/s^2
// (w between 1 and 1.414 rad/s)", or "for every lambda >= 0 (every w)". A
// range from 0 is "below" its end where c(0) < 0, and "between 0 and" its
// end where c(0) = 0 (there c is not negative).
std::string negative_ranges_text(const std::vector<Damping::Range>& ranges, bool negativeAtZero)
{
    if (ranges.size() == 1 && ranges.front().low == 0.0 && std::isinf(ranges.front().high))
        return negativeAtZero ? "for every lambda >= 0 (every w)" : "for every lambda > 0 (every w > 0)";
    std::vector<double> lambdas, frequencies;
    for (const Damping::Range& r : ranges)
        for (double bound : {r.low, r.high})
            if (std::isfinite(bound)) {
                lambdas.push_back(bound);
                frequencies.push_back(std::sqrt(bound));
            }
    const int lambdaDigits = digits_telling_apart(lambdas), frequencyDigits = digits_telling_apart(frequencies);
    auto shown = [&](double lambda, bool root) {
        return root ? to_short_string(std::sqrt(lambda), frequencyDigits) : to_short_string(lambda, lambdaDigits);
    };
    auto range = [&](const Damping::Range& r, bool root) -> std::string {
        if (r.low == 0.0 && negativeAtZero)
            return "below " + shown(r.high, root);
        if (std::isinf(r.high))
            return "above " + shown(r.low, root);
        return "between " + shown(r.low, root) + " and " + shown(r.high, root);
    };
    std::string lambdaText, frequencyText;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const char* joint = i == 0 ? "" : i + 1 == ranges.size() ? " and " : ", ";
        lambdaText += joint + range(ranges[i], false);
        frequencyText += joint + range(ranges[i], true);
    }
    return "for lambda " + lambdaText + " 1/s^2 (w " + frequencyText + " rad/s)";
}

// A damping whose function c(lambda) is negative for some lambda >= 0 gives
// the elements' modes there energy: said once, at its statement.
void warn_of_negative_damping(const Damping& damping, const char* kind)
{
    const std::vector<Damping::Range> ranges = damping.negativeRanges();
    if (ranges.empty())
        return;
    const bool negativeAtZero = damping.return_a0() < 0.0;
    const std::string kindName = kind;
    const char* function = kindName == "Rayleigh"     ? "a0 + a1 lambda"
                           : kindName == "Caughey3rd" ? "a0 + a1 lambda + a2 lambda^2"
                                                      : "a0 + a1 lambda + a2 lambda^2 + a3 lambda^3";
    std::cerr << "WARNING: (add damping type " << kind << ") Damping " << damping.getTag()
              << ": its damping function c(lambda) = " << function << " is negative "
              << negative_ranges_text(ranges, negativeAtZero)
              << ". An element given this damping takes C_e = M_e c(M_e^-1 K_e), so each of its own modes, of "
                 "eigenvalue lambda = w^2 of M_e^-1 K_e, is damped by c(lambda) (the ratio c(lambda) / (2 w) of "
                 "critical damping): its modes in "
              << (ranges.size() == 1 ? "this range" : "these ranges")
              << " gain energy from the damping instead of losing it";
    if (negativeAtZero)
        std::cerr << ", its rigid-body motions (lambda = 0, where c is a0) among them";
    std::cerr << ", and a transient run can grow without bound there. Change the coefficients so that c(lambda) stays "
                 "positive over the elements' frequencies (a0 not negative keeps it so at lambda = 0, a highest "
                 "coefficient above 0 at large lambda)."
              << std::endl;
}

int add_damping(Damping* damping, const char* kind)
{
    const int number = damping->getTag();
    // The model says why it refuses a damping (a number taken).
    if (theDomain.addDamping(damping) != 0) {
        delete damping;
        return -1;
    }
    damping_uses[number] = DampingUse{kind};
    warn_of_negative_damping(*damping, kind);
    return 0;
}

void note_damping_given(int number, bool toElement)
{
    if (auto found = damping_uses.find(number); found != damping_uses.end()) {
        found->second.given = true;
        found->second.toElement = found->second.toElement || toElement;
    }
}

// What still refers to the node, with the statement that takes it out of
// the model ("load No 4 (remove load No 4;)"), or empty when nothing does.
std::string user_of_node(int tag)
{
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        const ID& nodes = element->getExternalNodes();
        for (int i = 0; i < nodes.size(); ++i)
            if (nodes(i) == tag)
                return "element " + std::to_string(element->getTag()) + " (remove element No " +
                       std::to_string(element->getTag()) + ";)";
    }
    SP_ConstraintIter& sps = theDomain.getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = sps())
        if (sp->getNodeTag() == tag) {
            Node* node = theDomain.getNode(tag);
            const int dof = sp->getDOF_Number();
            const int terms = node != nullptr ? node->termsPerDof() : 1;
            const int count = node != nullptr ? node->physicalDofs() : 0;
            return "a support of its DOF " + std::string(dof_name(dof / terms, count)) + " (free node No " +
                   std::to_string(tag) + " dofs " + dof_name(dof / terms, count) + ";)";
        }
    MP_ConstraintIter& mps = theDomain.getMPs();
    while (MP_Constraint* mp = mps())
        if (mp->getNodeRetained() == tag || mp->getNodeConstrained() == tag)
            return "a tie of equal DOFs (remove constraint equal_dof node No " +
                   std::to_string(mp->getNodeConstrained()) + ";)";
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        bool loads = false;
        if (auto* history = dynamic_cast<ForceTimeHistory*>(pattern); history && history->getNodeTag() == tag)
            loads = true;
        NodalLoadIter& nodal = pattern->getNodalLoads();
        while (NodalLoad* load = nodal())
            loads = loads || load->getNodeTag() == tag;
        if (loads)
            return "load No " + std::to_string(pattern->getTag()) + " (remove load No " +
                   std::to_string(pattern->getTag()) + ";)";
    }
    return {};
}

} // namespace

int next_equaldof_tag()
{
    while (theDomain.getMP_Constraint(equaldof_counter) != nullptr)
        ++equaldof_counter;
    return equaldof_counter;
}

void reset_equaldof_tags()
{
    equaldof_counter = 0;
}

namespace {

// No element uses more DOFs at one of its nodes (the u-p-U bricks and the
// coupled contact use seven).
constexpr int most_dofs_any_element_uses = 7;
// A polynomial-chaos node has DOFs per term times terms; its n x n matrices
// must stay indexable.
constexpr long long most_chaos_dofs = 46340;

bool dof_count_refused(const char* function, int number, int dofs)
{
    if (dofs >= 1 && dofs <= most_dofs_any_element_uses)
        return false;
    error_of(function) << "Node " << number << " cannot have " << dofs << " DOFs ";
    if (dofs < 1)
        std::cerr << "(a node has at least 1 DOF: 3 for a solid, 6 for a beam or a shell)";
    else
        std::cerr << "(no element uses more than " << most_dofs_any_element_uses << " DOFs at a node)";
    std::cerr << ": give it the DOFs of the elements on it; the node is not added." << std::endl;
    return true;
}

} // namespace

int add_node(int number, int dofs, double x, double y, double z)
{
    if (dof_count_refused("add node", number, dofs))
        return -1;
    auto* node = new Node(number, dofs, x, y, z);
    // A number taken is said whole by the model.
    const bool taken = theDomain.getNode(number) != nullptr;
    if (!theDomain.addNode(node)) {
        delete node;
        if (!taken)
            error_of("add node") << "Node " << number << " could not be added to the domain " << std::endl;
        return -1;
    }
    return 0;
}

int add_node_PC_terms(int number, int dofs, int polynomial_chaos_terms, double x, double y, double z)
{
    if (dof_count_refused("add node", number, dofs))
        return -1;
    const long long total = static_cast<long long>(dofs) * polynomial_chaos_terms;
    if (polynomial_chaos_terms < 1 || total > most_chaos_dofs) {
        error_of("add node") << "Node " << number << " cannot have " << polynomial_chaos_terms
                                      << " polynomial chaos terms of " << dofs << " DOFs (at least 1 term, at most "
                                      << most_chaos_dofs << " DOFs in all); the node is not added." << std::endl;
        return -1;
    }
    auto* node = new Node(number, static_cast<int>(total), polynomial_chaos_terms, x, y, z);
    // A number taken is said whole by the model.
    const bool taken = theDomain.getNode(number) != nullptr;
    if (!theDomain.addNode(node)) {
        delete node;
        if (!taken)
            error_of("add node") << "Node " << number << " could not be added to the domain " << std::endl;
        return -1;
    }
    node->setNodal_mass_stiffness_status(2);
    return 0;
}

int add_mass_to_node(int number, double m1, double m2, double m3)
{
    return set_diagonal_mass(number, {m1, m2, m3});
}

int add_mass_to_node(int number, double m1, double m2, double m3, double m4, double m5, double m6)
{
    return set_diagonal_mass(number, {m1, m2, m3, m4, m5, m6});
}

int add_mass_to_node(int number, double m1, double m2, double m3, double m4, double m5, double m6, double m7)
{
    return set_diagonal_mass(number, {m1, m2, m3, m4, m5, m6, m7});
}

Quantity get_nodal_coordinate(int node, int coordinate)
{
    Node* theNode = existing_node("get_nodal_coordinate", node);
    if (theNode == nullptr)
        throw RunTimeException("get_nodal_coordinate: no node with this tag");
    if (coordinate < 1 || coordinate > 3)
        throw RunTimeException("get_nodal_coordinate: the coordinate index must be 1, 2 or 3");
    return Quantity(theNode->getCrds()(coordinate - 1), VESKunits::meters);
}

int output_of_node_to_screen(int number)
{
    Node* node = theDomain.getNode(number);
    if (node == nullptr) {
        error_of("print node") << "node No " << number
                               << " does not exist: give the number of a node of the model; nothing is printed."
                               << std::endl;
        return -1;
    }
    // (An object's printer sets its own digits; the streams are given back
    // as they were, for what the run prints after.)
    const KeptFormat keptOut(std::cout), keptErr(std::cerr);
    node->Print(std::cerr, 0);
    return 0;
}

const char* dof_name(int dof, int count)
{
    static const char* const displacements[] = {"ux", "uy", "uz", "rx", "ry", "rz"};
    if (const char* name = nodeDofName(dof, count))
        return name;
    // A DOF the node's kind names none of is named as a beam's.
    return dof >= 0 && dof < 6 && count != 7 ? displacements[dof] : "?";
}

std::string element_class_name(const Element& element)
{
    return element.statementType();
}

const char* dof_unit(int dof, int count)
{
    const char* name = dof_name(dof, count);
    if (name[0] == 'p')
        return "Pa";
    if (name[0] == 'r')
        return "rad";
    return "m";
}

int add_single_point_constraint_to_node(int number, int dof, double value)
{
    const char* function = "add single point constraint to node";
    Node* node = existing_node(function, number, "nothing is held");
    const int place = node != nullptr ? named_dof(function, *node, dof) : -1;
    if (place < 0)
        return -1;
    dof = place + 1;
    // On a node of polynomial-chaos terms the value is the mean's; the other
    // terms of a deterministic value are held at 0.
    if (node->termsPerDof() > 1) {
        const int mean = node->meanTermDof(dof - 1);
        if (support_at(number, mean) != nullptr) {
            error_of(function) << "node " << number << " DOF " << dof << " is already held; the new value " << value
                               << " is not taken. Free it first (free node No " << number << " dofs "
                               << dof_name(dof - 1, node->physicalDofs()) << ";), then give its value." << std::endl;
            return -1;
        }
        if (add_support(function, number, mean, value, true) != 0)
            return -1;
        for (int t = 1; t < node->termsPerDof(); ++t)
            if (support_at(number, mean + t) == nullptr && add_support(function, number, mean + t, 0.0) != 0)
                return -1;
        return 0;
    }
    // A DOF holds one constraint: a second one would be left out of the
    // analysis, so the statement is refused and says how to give the value.
    if (SP_Constraint* sp = support_at(number, dof - 1)) {
        const char* name = dof_name(dof - 1, node->getNumberDOF());
        std::ostream& out = error_of(function) << "node " << number << " DOF " << name << " is already held ";
        if (sp->isHomogeneous())
            out << "by fix";
        else
            out << "by a single point constraint of value " << sp->getValue() << " "
                << dof_unit(dof - 1, node->getNumberDOF());
        out << "; the new value " << value << " " << dof_unit(dof - 1, node->getNumberDOF())
            << " is not taken. Free it first (free node No " << number
            << " dofs " << name << ";), then give its value." << std::endl;
        return -1;
    }
    return add_support(function, number, dof - 1, value, true);
}

int add_support_to_node(int number, int dof, double value)
{
    Node* node = existing_node(fixNode, number, "nothing is held");
    const int place = node != nullptr ? named_dof(fixNode, *node, dof) : -1;
    if (place < 0)
        return -1;
    // On a node of polynomial-chaos terms every term of the DOF is held (the
    // value is the mean's), as fix node ... stochastic dofs holds them.
    const int first = node->meanTermDof(place);
    for (int t = 0; t < node->termsPerDof(); ++t)
        if (support_at(number, first + t) == nullptr &&
            add_support(fixNode, number, first + t, t == 0 ? value : 0.0) != 0)
            return -1;
    return 0;
}

int add_support_to_node(int number, int dof)
{
    return add_support_to_node(number, dof, 0.0);
}

int add_support_to_all_dofs_of_node(int number)
{
    Node* node = existing_node(fixNode, number, "nothing is held");
    if (node == nullptr)
        return -1;
    const int n = node->getNumberDOF();
    for (int d = 0; d < n; ++d)
        if (support_at(number, d) == nullptr && add_support(fixNode, number, d, 0.0) != 0)
            return -1;
    return 0;
}

int add_support_to_all_dofs_of_node_stochastic(int number)
{
    return add_support_to_all_dofs_of_node(number);
}

int add_support_to_node_stochastic(int number, int dof)
{
    Node* node = existing_node(fixNode, number, "nothing is held");
    if (node == nullptr)
        return -1;
    const int p = node->getPolynomial_Chaos_Terms();
    if (p < 1)
        return 0;
    const int place = named_dof(fixNode, *node, dof);
    if (place < 0)
        return -1;
    const int first = place * p;
    if (!has_dof(fixNode, *node, first + p - 1))
        return -1;
    if (support_at(number, first) != nullptr)
        return 0;
    for (int d = first; d < first + p; ++d)
        if (add_support(fixNode, number, d, 0.0) != 0)
            return -1;
    return 0;
}

int add_equaldof_to_two_nodes(int master, int slave, int dof1)
{
    return add_equaldof(master, slave, {dof1});
}
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2)
{
    return add_equaldof(master, slave, {dof1, dof2});
}
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3)
{
    return add_equaldof(master, slave, {dof1, dof2, dof3});
}
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3, int dof4)
{
    return add_equaldof(master, slave, {dof1, dof2, dof3, dof4});
}
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3, int dof4, int dof5)
{
    return add_equaldof(master, slave, {dof1, dof2, dof3, dof4, dof5});
}
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3, int dof4, int dof5, int dof6)
{
    return add_equaldof(master, slave, {dof1, dof2, dof3, dof4, dof5, dof6});
}
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3, int dof4, int dof5, int dof6,
                              int dof7)
{
    return add_equaldof(master, slave, {dof1, dof2, dof3, dof4, dof5, dof6, dof7});
}

int add_equaldof_to_two_nodes_two_dofs(int master, int slave, int masterdof, int slavedof)
{
    if (master == slave && masterdof == slavedof) {
        const char* known = dof_number_name(masterdof);
        const std::string name = known != nullptr ? known : "DOF " + std::to_string(masterdof);
        warn_of_tie_to_itself(tieStatement, master,
                              "add constraint equal_dof with node No " + std::to_string(master) + " dof " + name +
                                  " master and node No " + std::to_string(slave) + " dof " + name + " slave");
        return 0;
    }
    return tie_dofs(tieStatement, master, slave, {{masterdof, slavedof}});
}

int query_domain_number_of_mp_constraints()
{
    return theDomain.getNumMPs();
}

int query_domain_number_of_elements()
{
    return theDomain.getNumElements();
}

int add_damping_rayleigh(int number, double a0, double a1, std::string stiffness_to_use)
{
    if (!ranges_hold("add damping type Rayleigh", "Damping", number,
                     parameter_ranges::fault_of("add_damping_rayleigh", {a0, a1, stiffness_to_use})))
        return -1;
    return add_damping(new Rayleigh(number, a0, a1, element_stiffness_choice(stiffness_to_use)), "Rayleigh");
}

int add_damping_caughey3rd(int number, double a0, double a1, double a2, std::string stiffness_to_use)
{
    if (!ranges_hold("add damping type Caughey3rd", "Damping", number,
                     parameter_ranges::fault_of("add_damping_caughey3rd", {a0, a1, a2, stiffness_to_use})))
        return -1;
    return add_damping(new Caughey3rd(number, a0, a1, a2, element_stiffness_choice(stiffness_to_use)), "Caughey3rd");
}

int add_damping_caughey4th(int number, double a0, double a1, double a2, double a3, std::string stiffness_to_use)
{
    if (!ranges_hold("add damping type Caughey4th", "Damping", number,
                     parameter_ranges::fault_of("add_damping_caughey4th", {a0, a1, a2, a3, stiffness_to_use})))
        return -1;
    return add_damping(new Caughey4th(number, a0, a1, a2, a3, element_stiffness_choice(stiffness_to_use)), "Caughey4th");
}

namespace {

// The damping of a number, or null after the refusal of `statement`.
Damping* existing_damping(const char* statement, int number)
{
    Damping* damping = theDomain.getDamping(number);
    if (damping == nullptr)
        error_of(statement) << "damping No " << number << " does not exist: add it (add damping No " << number
                            << " type ...) before the statement that gives it; no damping is given." << std::endl;
    return damping;
}

} // namespace

int add_damping_to_element(int element_number, int damping_number)
{
    const char* statement = "add damping to element";
    if (theDomain.getElement(element_number) == nullptr) {
        error_of(statement) << "element " << element_number << " does not exist: add it (add element No "
                            << element_number << " ...) before its damping; no damping is given." << std::endl;
        return -1;
    }
    if (existing_damping(statement, damping_number) == nullptr)
        return -1;
    if (theDomain.setDampingFactorsforElement(element_number, damping_number) == 0) {
        note_damping_given(damping_number, true);
        return 0;
    }
    error_of(statement) << "element " << element_number << " does not take damping No " << damping_number
                        << "; no damping is given." << std::endl;
    return -1;
}

int add_damping_to_node(int node_number, int damping_number)
{
    const char* statement = "add damping to node";
    if (existing_node(statement, node_number, "no damping is given") == nullptr ||
        existing_damping(statement, damping_number) == nullptr)
        return -1;
    if (theDomain.setDampingFactorsforNode(node_number, damping_number) == 0) {
        note_damping_given(damping_number, false);
        return 0;
    }
    error_of(statement) << "node " << node_number << " does not take damping No " << damping_number
                        << "; no damping is given." << std::endl;
    return -1;
}

int damping_given_to_elements_with_mass_part()
{
    for (const auto& [number, use] : damping_uses) {
        const Damping* damping = theDomain.getDamping(number);
        if (use.toElement && damping != nullptr && damping->return_a0() != 0.0)
            return number;
    }
    return 0;
}

void warn_of_damping_given_to_nothing()
{
    for (auto& [number, use] : damping_uses) {
        // A model cleared or restored since has lost the object.
        if (use.given || use.warned || theDomain.getDamping(number) == nullptr)
            continue;
        use.warned = true;
        std::cerr << "WARNING: damping No " << number << " (" << use.kind
                  << ") is given to no element or node, so it damps nothing in this run; give it with add damping No "
                  << number << " to element No N; for each element it damps (or to node No N)." << std::endl;
    }
}

int remove_element(int number)
{
    Element* element = theDomain.removeElement(number);
    if (element == nullptr)
        return refuse_absent("remove element", "element " + std::to_string(number), "an element");
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        // Collect first: removing a load while walking the pattern's loads
        // would disturb the walk.
        std::vector<int> emptied;
        ElementalLoadIter& loads = pattern->getElementalLoads();
        while (ElementalLoad* load = loads())
            if (load->removeElement(number) == 0)
                emptied.push_back(load->getTag());
        for (int tag : emptied)
            delete pattern->removeElementalLoad(tag);
    }
    delete element;
    return 0;
}

int remove_node(int number)
{
    if (theDomain.getNode(number) == nullptr)
        return refuse_absent("remove node", "node " + std::to_string(number), "a node");
    if (const std::string user = user_of_node(number); !user.empty()) {
        error_of("remove node") << "node " << number << " is still used by " << user
                                << ": remove that first; the node is not removed." << std::endl;
        return -1;
    }
    delete theDomain.removeNode(number);
    return 0;
}

int remove_support_from_node(int number, int dof)
{
    // On a node of polynomial-chaos terms every term of the DOF is freed.
    Node* node = existing_node("free node", number, "nothing is freed");
    const int place = node != nullptr ? named_dof("free node", *node, dof) : -1;
    if (place < 0)
        return -1;
    const char* name = dof_name(place, node->physicalDofs());
    const int first = node->meanTermDof(place);
    const int terms = node != nullptr ? node->termsPerDof() : 1;
    bool removedAny = false;
    for (int t = 0; t < terms; ++t)
        if (SP_Constraint* sp = support_at(number, first + t)) {
            SP_Constraint* removed = theDomain.removeSP_Constraint(sp->getTag());
            if (removed == nullptr) {
                error_of("free node") << "the support of node " << number << " on its DOF " << name
                                      << " could not be taken from the model; nothing more is freed." << std::endl;
                return -1;
            }
            delete removed;
            removedAny = true;
        }
    if (removedAny)
        return 0;
    error_of("free node") << "node " << number << " has no support on its DOF " << name
                          << " to free: name a DOF that fix node or add single point constraint holds; nothing is "
                             "freed."
                          << std::endl;
    return -1;
}

int remove_equaldof_from_node(int number)
{
    int ties = 0;
    MP_ConstraintIter& mps = theDomain.getMPs();
    while (MP_Constraint* mp = mps())
        if (mp->getNodeConstrained() == number)
            ++ties;
    if (ties == 0) {
        error_of("remove constraint equal_dof")
            << "node " << number
            << " is the slave node of no tie of equal DOFs: give the slave node of the tie to remove; nothing is "
               "removed."
            << std::endl;
        return -1;
    }
    theDomain.removeMP_Constraints(number);
    return 0;
}

int remove_strain_from_element(int number)
{
    if (theDomain.getElement(number) == nullptr)
        return refuse_absent("remove strain from element", "element " + std::to_string(number), "an element");
    return theDomain.removeStrainFromElement(number) < 0 ? -1 : 0;
}

int remove_displacement_from_node(int number)
{
    if (theDomain.getNode(number) == nullptr)
        return refuse_absent("remove displacement from node", "node " + std::to_string(number), "a node");
    return theDomain.removeDisplacementFromNode(number) < 0 ? -1 : 0;
}
