/*
 * Turns the states that a domain's contacts report into the warnings and explanations an analysis
 * prints. Every query walks the elements in the domain's order and picks out the contacts by a
 * cast to ContactWatch, so messages name contacts in that order and ties go to the first one met.
 * Nothing is stored here: the counts live in the contacts, which is why restart has to come before
 * the run that warnOfChatter reports on, and why peakPassageWarning, which empties the records it
 * reads, answers for the time since its last call. openAt relies on liftedOffAt to tell a load
 * that lifts a body from iterations that swing it open.
 */
#include "domain/ContactWatch.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

namespace contact_watch {

namespace {

// "2", "2 and 3", "2, 3 and 4"; past ten tags, the first ten and how many more.
std::string tagList(const std::vector<int>& tags) {
    constexpr std::size_t shown = 10;
    std::ostringstream text;
    const std::size_t n = tags.size() > shown ? shown : tags.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The closing " and " is used only when the list is complete. In a cut list the last shown
        // tag takes a comma, because " and " then introduces the count: twelve tags end in "...,
        // 10th tag and 2 more".
        if (i > 0) text << (i + 1 == n && tags.size() <= shown ? " and " : ", ");
        text << tags[i];
    }
    if (tags.size() > shown) text << " and " << tags.size() - shown << " more";
    return text.str();
}

const char* plural(std::size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

// Why the iterations of a step can swing contacts that held at its start,
// and what lets them settle.
const char* swingAdvice =
    "contact springs much stiffer than the elements beside them make Newton's iterations swing between sticking, "
    "sliding and opening where a contact starts to slide. Give the contacts' springs a stiffness near that of the "
    "elements beside them, or iterate with a line search (define algorithm NewtonLineSearch;), which settles springs "
    "a few times stiffer (docs/guide.md, section 6, says how stiff to make them)";

// True when an imposed motion (a constraint of a load pattern) moves the node.
bool movedByImposedMotion(Domain& domain, int node) {
    // Looks only at constraints that belong to load patterns. A node held by any other constraint
    // answers false, so a plain support is not taken for an imposed motion.
    LoadPatternIter& patterns = domain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        SP_ConstraintIter& sps = pattern->getSPs();
        while (SP_Constraint* sp = sps())
            if (sp->getNodeTag() == node) return true;
    }
    return false;
}

}  // namespace

void restart(Domain& domain) {
    // ContactWatch is not a base of Element but a second interface of the contact's class, so the
    // cast goes sideways and needs dynamic_cast. It gives null for other elements, which are
    // passed over.
    for (Element* element : domain.elementsInOrder())
        if (auto* contact = dynamic_cast<ContactWatch*>(element)) contact->restartStatusWatch();
}

void warnOfChatter(Domain& domain, std::ostream& out) {
    std::vector<int> tags;
    int changes = 0;
    double first = 0.0;
    for (Element* element : domain.elementsInOrder()) {
        const auto* contact = dynamic_cast<const ContactWatch*>(element);
        if (contact == nullptr) continue;
        const ContactStatusChanges counted = contact->statusChanges();
        // Contacts below the threshold are left out of the sum and the first time as well as the
        // list. With chatterChanges at 10, contacts with 12, 9 and 15 quick changes give two tags
        // and 27 changes.
        if (counted.quick < chatterChanges) continue;
        // The empty list marks that no time has been taken yet. Without that test the starting 0.0
        // would win against every later time.
        if (tags.empty() || counted.firstTime < first) first = counted.firstTime;
        tags.push_back(element->getTag());
        changes += counted.quick;
    }
    if (tags.empty()) return;
    out << "WARNING: " << plural(tags.size(), "contact ", "contacts ") << tagList(tags)
        << " opened and closed again within " << ContactStatusCount::quickSteps << " steps, " << changes
        << " times from t = " << first << " s on: " << plural(tags.size(), "it chatters", "they chatter")
        << ", and what stands on " << plural(tags.size(), "it", "them")
        << " bounces at a frequency the steps do not resolve, or leaves its plane; this answer is not to be "
           "trusted. Damp the contacts' vibration along their normal (an axial_viscous_damping near 0.2 "
           "sqrt(kn m), kn the axial_stiffness and m the mass a contact carries) and run again; docs/guide.md, "
           "section 6, says how to run contacts under shaking."
        << std::endl;
}

std::string peakPassageWarning(Domain& domain) {
    FrictionPeakPassage worst;
    int worstTag = 0;
    std::string worstName;
    int count = 0;
    for (Element* element : domain.elementsInOrder()) {
        auto* contact = dynamic_cast<ContactWatch*>(element);
        if (contact == nullptr) continue;
        // Taking the record also clears it, so this call has to be made on every contact,
        // whichever one ends up named. Stopping the loop early would leave old passages to turn up
        // in the next stage's warning.
        const FrictionPeakPassage passage = contact->takePeakPassage();
        if (!passage.passed) continue;
        ++count;
        // The tag 0 means that none is kept yet. The first passage has to be taken without
        // comparison, since worst starts with a shortfall of 0 and a passage with no measurable
        // shortfall would otherwise leave the warning without a contact.
        if (worstTag == 0 || passage.worseThan(worst)) {
            worst = passage;
            worstTag = element->getTag();
            worstName = contact->statementName();
        }
    }
    if (count == 0) return {};
    std::ostringstream text;
    // Lengths are held in metres and printed in millimetres, and shares are printed in percent. A
    // peak of 0.8 with 0.72 reached has a shortfall of 0.08 / 0.8 = 0.1 and reads "10 % below the
    // peak".
    text << "WARNING: contact " << worstTag << " (" << worstName << ") passed the peak " << worst.peak
         << " of its friction (tau / sigma_n) within one step, whose slide of " << worst.slide * 1e3
         << " mm is large beside its shear zone of " << worst.shearZone * 1e3
         << " mm: the friction goes through its peak within the step, and the highest it held at a step's end "
            "came to "
         << worst.reached << ", " << 100.0 * worst.shortfall() << " % below the peak, so the results miss the peak";
    // The named contact is already counted, so the others are count - 1, and a count of 2 is the
    // singular case.
    if (count > 1) text << " (" << count - 1 << (count == 2 ? " more contact" : " more contacts") << " alike)";
    text << ". Take steps whose slide is below about " << worst.resolving * 1e3
         << " mm where the contacts slide through their peak: the slide over which their friction rises by the last "
         << 100.0 * FrictionPeakPassage::resolvedShare << " % to the peak and falls by the first "
         << 100.0 * FrictionPeakPassage::resolvedShare
         << " % past it, so that a step's end holds the friction within that share of the peak wherever the peak "
            "lies in the step.";
    return text.str();
}

std::string slidingAt(Domain& domain, int node) {
    std::vector<int> sliding;
    int atNode = 0;
    for (Element* element : domain.elementsInOrder()) {
        const auto* contact = dynamic_cast<const ContactWatch*>(element);
        if (contact == nullptr || !contact->slides()) continue;
        // Every sliding contact of the model is collected, not only those at the node, because the
        // message lists them all. The node only decides whether there is a message.
        sliding.push_back(element->getTag());
        const ID& nodes = element->getExternalNodes();
        for (int a = 0; a < nodes.size(); ++a)
            if (nodes(a) == node && atNode == 0) atNode = element->getTag();
    }
    // Contacts sliding elsewhere do not explain trouble at this node, so the answer is empty even
    // when the list is not.
    if (atNode == 0) return {};
    std::ostringstream text;
    text << ". " << plural(sliding.size(), "Contact ", "Contacts ") << tagList(sliding) << " "
         << plural(sliding.size(), "slides", "slide") << " (node " << node;
    // The two endings give opposite advice. The general one below tells the user to impose
    // displacements instead of loads, which is no help for a node that is already moved that way.
    if (movedByImposedMotion(domain, node)) {
        // The push is imposed already: the slide is the iterations'.
        text << ", which imposed motions move, is on contact " << atNode
             << ") in this iteration, and along its slide a sliding contact holds "
                "nothing. Where the step began with them sticking, its iterations swung them: "
             << swingAdvice;
        return text.str();
    }
    text << " is on contact " << atNode << "): the load has passed " << plural(sliding.size(), "its", "their")
         << " friction capacity (friction_ratio times the normal force), and along its slide a sliding contact "
            "holds nothing. Neither a load nor displacement control (which solves with that stiffness) takes a "
            "static step past that plateau: impose the push as displacements of the pushed nodes instead "
            "(docs/guide.md, section 6)";
    return text.str();
}

std::string openAt(Domain& domain, int node) {
    std::vector<int> atNode;
    int contacts = 0, open = 0;
    bool closedAtNode = false;
    for (Element* element : domain.elementsInOrder()) {
        const auto* contact = dynamic_cast<const ContactWatch*>(element);
        if (contact == nullptr) continue;
        // The totals run over the whole model, while the tags and closedAtNode concern this node
        // alone. The message quotes both.
        ++contacts;
        const bool isOpen = contact->open();
        if (isOpen) ++open;
        const ID& nodes = element->getExternalNodes();
        for (int a = 0; a < nodes.size(); ++a)
            if (nodes(a) == node) {
                if (isOpen)
                    atNode.push_back(element->getTag());
                else
                    closedAtNode = true;
            }
    }
    // One closed contact at the node is enough to drop the explanation, since the node is then
    // still held by something.
    if (atNode.empty() || closedAtNode) return {};
    std::ostringstream text;
    text << ". " << plural(atNode.size(), "Contact ", "Contacts ") << tagList(atNode) << " at node " << node << " "
         << plural(atNode.size(), "is", "are") << " open in this iteration, as " << open << " of the model's "
         << contacts << " contacts are: an open contact holds nothing, and a body held by contacts alone is held "
            "by nothing where they open. ";
    // Contact 0 covers several cases: a contact of the body is closed, has swung, or is not pulled
    // open by the load, or the node is unknown. They all fall through to the advice about swinging
    // iterations below.
    if (const LiftOff lift = liftedOffAt(domain, node); lift.contact != 0) {
        // The load itself takes the node away: no spring stiffness or
        // line search gives it a state of balance.
        if (lift.bodyNodes > 1)
            text << "The loads on the body of node " << node << " (its " << lift.bodyNodes
                 << " nodes joined by elements other than contacts) pull it away from contact " << lift.contact
                 << ", " << lift.pull << " N in all";
        else
            text << "The load on node " << node << " pulls it away from contact " << lift.contact << ", " << lift.pull
                 << " N";
        text << " along the contact's opening direction (" << lift.direction[0] << ", "
             << lift.direction[1] << ", " << lift.direction[2]
             << "): it lifts the body off, and once off nothing holds it there, so no state balances that load. "
                "Hold the body where the load lifts it (a support, or an element that stiffens that DOF), or keep "
                "its load pressing it onto the contact";
        return text.str();
    }
    text << "Where they were closed when the step began, the step's iterations swung them open: " << swingAdvice;
    return text.str();
}

LiftOff liftedOffAt(Domain& domain, int node) {
    LiftOff found;
    // The node is dereferenced further down, so an unknown tag has to leave here. The default
    // result has contact 0, which callers read as not lifted.
    if (domain.getNode(node) == nullptr) return found;
    // The body of the node: the nodes joined to it by elements other than
    // contacts (a union of each element's nodes).
    std::unordered_map<int, int> parent;
    // Finds the representative tag of a node's body by following parents until a tag is its own
    // parent. A tag not seen before is entered as a body of its own, so the call can grow the map.
    const auto root = [&](int tag) {
        auto at = parent.try_emplace(tag, tag).first;
        while (at->second != at->first) at = parent.find(at->second);
        return at->first;
    };
    std::vector<std::pair<ContactWatch*, Element*>> contacts;
    for (Element* element : domain.elementsInOrder()) {
        if (auto* contact = dynamic_cast<ContactWatch*>(element)) {
            // Contacts are set aside and not joined. If they were, a block and the ground it
            // stands on would become one body and no contact would lie on its boundary.
            contacts.emplace_back(contact, element);
            continue;
        }
        const ID& nodes = element->getExternalNodes();
        // Joins each further node to the element's first. Elements (1, 2) and (2, 3) give
        // parent[2] = 1, then root(2) = 1 and parent[3] = 1: one body of three nodes. An element
        // with one node joins nothing.
        for (int a = 1; a < nodes.size(); ++a) {
            const int one = root(nodes(0)), other = root(nodes(a));
            // Only roots are linked, and only when they differ. Linking a tag that is not a root
            // would cut it off from the rest of its body.
            if (one != other) parent[other] = one;
        }
    }
    // This lookup also enters the node itself when only contacts touch it, so that the sum below
    // finds it as a body of one node.
    const int body = root(node);
    // The loads on the body, in all.
    double load[3] = {0.0, 0.0, 0.0};
    found.bodyNodes = 0;
    for (const auto& [tag, up] : parent) {
        // Every tag met here is already in the map, so root inserts nothing and the iteration over
        // parent stays valid.
        if (root(tag) != body) continue;
        ++found.bodyNodes;
        // The size test keeps nodes with fewer than three load components from being read past
        // their end.
        if (Node* at = domain.getNode(tag))
            for (int c = 0; c < 3 && c < at->getUnbalancedLoad().size(); ++c) load[c] += at->getUnbalancedLoad()(c);
    }
    if (found.bodyNodes == 0) {
        found.bodyNodes = 1;
        const Vector& own = domain.getNode(node)->getUnbalancedLoad();
        for (int c = 0; c < 3 && c < own.size(); ++c) load[c] = own(c);
    }
    std::vector<ContactLayout> layouts;
    bool atNode = false;
    for (const auto& [contact, element] : contacts) {
        // layout appends to the vector, so the previous contact's entries have to go first or they
        // would be tested again against this contact's state.
        layouts.clear();
        contact->layout(layouts);
        for (const ContactLayout& one : layouts) {
            const bool second = one.node2 >= 0 && root(one.node2) == body;
            const bool first = one.node1 >= 0 && root(one.node1) == body;
            // Equal flags mean that the contact does not touch the body, or that both its sides
            // belong to it. Neither kind can hold the body against something else.
            if (first == second) continue;
            // A contact of the body its iterations turned open and closed
            // and back is told as a swing; one that holds (closed) holds
            // the body.
            if (!contact->open() || contact->stepSwings().openClosed >= 2) return {};
            // The normal points from node 1's body towards node 2's: node 2
            // leaves along it, node 1 against it. Each contact of the body
            // sees its load pull it away.
            const double sign = second ? 1.0 : -1.0;
            double pull = 0.0;
            for (int c = 0; c < 3; ++c) pull += sign * one.normal[c] * load[c];
            // One contact that the load presses, or does not pull at all, rules out a lift-off.
            // With normal (0, 0, 1) and the body on node 2, a load of (0, 0, 500) pulls with 500,
            // while (0, 0, -500) gives -500 and ends the search. Written as a negation, the test
            // also stops on a NaN.
            if (!(pull > 0.0)) return {};
            const bool here = one.node1 == node || one.node2 == node;
            // The first contact is kept until one at the node itself turns up, and that one then
            // stays. The loop still goes on, because any later contact can void the result.
            if (found.contact == 0 || (here && !atNode)) {
                atNode = here;
                found.contact = one.tag != 0 ? one.tag : element->getTag();
                // This is the whole body's load along this contact's direction, not a share
                // divided among the contacts.
                found.pull = pull;
                for (int c = 0; c < 3; ++c) found.direction[c] = sign * one.normal[c] + 0.0;  // no -0
            }
        }
    }
    // A body without any contact also arrives here, with its nodes counted but contact still 0.
    // Callers have to test contact and not bodyNodes.
    return found;
}

ContactSwing swingingAt(Domain& domain, int node) {
    struct Swung {
        int tag;
        int node1, node2;
        ContactStepSwings swings;
    };
    std::vector<Swung> atNode, anywhere;
    for (Element* element : domain.elementsInOrder()) {
        const auto* contact = dynamic_cast<const ContactWatch*>(element);
        if (contact == nullptr) continue;
        const ContactStepSwings swings = contact->stepSwings();
        if (!swings.swung()) continue;
        const ID& nodes = element->getExternalNodes();
        const Swung one{element->getTag(), nodes.size() > 0 ? nodes(0) : 0, nodes.size() > 1 ? nodes(1) : 0, swings};
        anywhere.push_back(one);
        for (int a = 0; a < nodes.size(); ++a)
            if (nodes(a) == node) {
                atNode.push_back(one);
                // Stops at the first match, so that a contact is named once even if the node
                // appears twice among its nodes.
                break;
            }
    }
    const bool here = !atNode.empty();
    const std::vector<Swung>& named = here ? atNode : anywhere;
    if (named.empty()) return {};
    ContactStepSwings most;
    std::vector<int> tags;
    for (const Swung& one : named) {
        tags.push_back(one.tag);
        // Each counter takes its own maximum, so the figures in one sentence can come from
        // different contacts.
        most.openClosed = std::max(most.openClosed, one.swings.openClosed);
        most.stickSlide = std::max(most.stickSlide, one.swings.stickSlide);
        most.reversals = std::max(most.reversals, one.swings.reversals);
    }
    ContactSwing swing;
    swing.opened = most.openClosed >= 2;
    // Sticking changes and reversals count together, as in swung(): one of each already makes two
    // turns of the slide.
    swing.slid = most.stickSlide + most.reversals >= 2;
    std::ostringstream text;
    text << plural(named.size(), "contact ", "contacts ") << tagList(tags);
    // A place is given for contacts at the node, or for a single contact elsewhere by its two
    // nodes. Several contacts elsewhere are named by tag alone.
    if (here)
        text << " at node " << node;
    else if (named.size() == 1)
        text << " (between nodes " << named.front().node1 << " and " << named.front().node2 << ")";
    text << " " << plural(named.size(), "does", "do") << ",";
    // What they went through, the most of any of them.
    std::vector<std::string> changes;
    auto times = [](int n) { return std::to_string(n) + (n == 1 ? " time" : " times"); };
    if (most.openClosed > 0) changes.push_back("turned between open and closed " + times(most.openClosed));
    if (most.stickSlide > 0) changes.push_back("turned between sticking and sliding " + times(most.stickSlide));
    if (most.reversals > 0)
        changes.push_back("reversed the direction of " + std::string(plural(named.size(), "its slide ", "their slides ")) +
                          times(most.reversals));
    // The list has at least one entry, since a contact is named only after two or more turns.
    // Three entries read "a, b and c".
    for (std::size_t i = 0; i < changes.size(); ++i)
        text << (i == 0 ? " " : i + 1 == changes.size() ? " and " : ", ") << changes[i];
    text << " in this step's trial states";
    swing.words = text.str();
    return swing;
}

}  // namespace contact_watch
