// The contacts of a model checked against the bodies they join, where an
// analysis run starts and ends (contact_checks.h). A contact's normal points
// from node 1's body into node 2's: its gap opens as node 2 moves along the
// normal away from node 1. The bodies are the solid bricks at the two nodes.

#include "commands/contact_checks.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/session.h"
#include "domain/ContactWatch.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

namespace {

// Where the bricks at a node lie against a plane through it: how many have
// their centre on the side the normal points to (ahead) and how many on the
// other (behind); and the shortest length of the elements at the node other
// than contacts (bricks, beams, bars: the farthest of an element's nodes
// from this one).
struct Side {
    // A brick whose centre lies in the plane, within the tolerance used by sideAt, is counted in
    // neither number.
    int ahead = 0, behind = 0;
    // Tags of the first brick met on each side, for the messages. Each means something only while
    // its count is above zero.
    int firstAhead = 0, firstBehind = 0;
    // Stays infinite when no element other than a contact gives a length at the node, so that no
    // gap can exceed it in warn_of_contacts_opened_through.
    double length = std::numeric_limits<double>::infinity();
    // False also for a node with bricks whose centres all lie in the plane: they tell nothing
    // about the direction of the normal, so the node is not judged.
    bool hasBricks() const { return ahead + behind > 0; }
};


// Goes through the elements that share the node, projecting the offset from node to element centre
// on the normal n. It reads the node's shared-element list, so the lists must be current before
// the call: gather forms them for the check at the start, and warn_of_contacts_opened_through does
// so itself. An unknown node gives an empty Side, which passes every check.
Side sideAt(Domain& domain, int nodeTag, const double (&n)[3]) {
    Side side;
    Node* node = domain.getNode(nodeTag);
    if (node == nullptr) return side;
    const Vector& X = node->getCrds();
    for (int tag : node->elementsSharedList()) {
        Element* element = domain.getElement(tag);
        // Contacts are left out because they are what is being judged: one between coincident
        // nodes has no extent, and one across a gap would give the gap's own width as a length.
        if (element == nullptr || dynamic_cast<ContactWatch*>(element) != nullptr) continue;
        const int count = element->getNumExternalNodes();
        Node** nodes = element->getNodePtrs();
        double centre[3] = {0.0, 0.0, 0.0}, farthest = 0.0;
        for (int a = 0; a < count; ++a) {
            if (nodes[a] == nullptr) continue;
            const Vector& Y = nodes[a]->getCrds();
            double distance = 0.0;
            for (int k = 0; k < 3; ++k) {
                centre[k] += Y(k) / count;
                distance += (Y(k) - X(k)) * (Y(k) - X(k));
            }
            farthest = std::max(farthest, std::sqrt(distance));
        }
        // An element with all its nodes at this point has no extent. Counted, it would bring the
        // length down to zero, and any open gap would then look longer than the elements.
        if (!(farthest > 0.0)) continue;
        side.length = std::min(side.length, farthest);
        // A solid brick has eight nodes or more.
        if (count < 8) continue;
        // Signed distance of the centre from the plane, scaled by the length of n. For a unit cube
        // with the node at its lowest corner and n = (0, 0, 1), the centre is 0.5 above the node
        // and along is 0.5.
        double along = 0.0;
        for (int k = 0; k < 3; ++k) along += (centre[k] - X(k)) * n[k];
        // The tolerance scales with the element, so that rounding in the coordinates does not put
        // a centre lying in the plane on one side. For the unit cube farthest is 1.732, and the
        // centre must be more than about 1.7e-6 off the plane.
        if (along > 1e-6 * farthest) {
            // The count is compared before it goes up, so only the first brick on this side leaves
            // its tag.
            if (side.ahead++ == 0) side.firstAhead = tag;
        } else if (along < -1e-6 * farthest) {
            if (side.behind++ == 0) side.firstBehind = tag;
        }
    }
    return side;
}

// "2, 3 and 7", or the first eight and how many there are in all.
std::string listed(std::vector<int> tags) {
    // Only neighbouring repeats are dropped, so equal tags have to stand next to each other in the
    // list.
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    constexpr std::size_t shown = 8;
    std::ostringstream text;
    for (std::size_t i = 0; i < tags.size() && i < shown; ++i) {
        // The "and" comes before the last tag of the whole list, not the last one shown. Eight
        // tags end in "7 and 8"; nine give "1, 2, ... 8" with commas throughout, then the total
        // from the line after the loop.
        if (i > 0) text << (i + 1 == tags.size() ? " and " : ", ");
        text << tags[i];
    }
    if (tags.size() > shown) text << ", ... (" << tags.size() << " in all)";
    return text.str();
}

std::string vectorText(const double (&v)[3]) {
    std::ostringstream text;
    // Rounding residue prints as 0. This also turns negative zero into 0, which matters for the
    // reversed normal offered in refused_for_contacts: negating (0, 0, 1) would otherwise print
    // "-0" twice.
    auto clean = [](double x) { return std::fabs(x) < 1e-12 ? 0.0 : x; };
    text << "(" << clean(v[0]) << ", " << clean(v[1]) << ", " << clean(v[2]) << ")";
    return text.str();
}

const char* plural(std::size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

// The contacts of the model with their layouts, the nodes' element lists
// formed first; the pairing containers that paired nothing and those whose
// tolerance is loose, each with its tolerance.
struct Contacts {
    std::vector<ContactLayout> layouts;
    std::vector<int> unpaired;
    std::vector<std::pair<int, double>> loose;
};

Contacts gather(Domain& domain) {
    Contacts found;
    bool listsFormed = false;
    for (Element* element : domain.elementsInOrder()) {
        auto* contact = dynamic_cast<ContactWatch*>(element);
        if (contact == nullptr) continue;
        // The node lists are formed at the first contact found, and only if they are out of date,
        // so a model without contacts does not pay for them.
        if (!listsFormed) {
            if (!domain.elementsSharedPerNodeCurrent()) domain.formElementsSharedPerNode();
            listsFormed = true;
        }
        if (contact->pairedNothing()) found.unpaired.push_back(element->getTag());
        if (contact->pairingTolerance() > 0.1) found.loose.emplace_back(element->getTag(), contact->pairingTolerance());
        contact->layout(found.layouts);
    }
    return found;
}

// What each contact was told once: (kind, tag).
std::set<std::pair<int, int>>& told() {
    // Lives as long as the process, so a warning given in one run is not repeated in the next.
    static std::set<std::pair<int, int>> once;
    return once;
}
// The kind is part of the key: a contact already warned of its friction can still be warned of its
// start force.
enum Told { Friction, Tolerance, StartForce, Opened };

// The contacts among `tags` not told of `kind` before, now marked told.
std::vector<int> firstTold(Told kind, const std::vector<int>& tags) {
    // The order of the tags is kept, and a tag that occurs twice comes out once, because its
    // second insertion fails. With 9 already told, {4, 4, 9} gives {4}.
    std::vector<int> fresh;
    for (int tag : tags)
        if (told().insert({kind, tag}).second) fresh.push_back(tag);
    return fresh;
}

void warnOfConstants(const Contacts& contacts) {
    std::vector<int> steep;
    double steepest = 0.0;
    std::vector<int> pressed;
    double largest = 0.0;
    int largestAt = 0;
    for (const ContactLayout& c : contacts.layouts) {
        // Either ratio above 1 is enough for the warning, and the larger one is quoted.
        const double mu = std::max(c.friction, c.peakFriction);
        if (mu > 1.0) {
            if (steep.empty()) steepest = mu;
            steep.push_back(c.tag);
        }
        // A negative start force is compression. Contacts that cannot open are passed over, since
        // they may carry force either way.
        if (c.opens && c.startForce < 0.0) {
            pressed.push_back(c.tag);
            // Compares magnitudes: start forces of -50, -120 and -80 leave 120 and the tag of the
            // second contact. On a tie the earlier contact stays.
            if (-c.startForce > largest) {
                largest = -c.startForce;
                largestAt = c.tag;
            }
        }
    }
    steep = firstTold(Friction, steep);
    if (!steep.empty()) {
        // The message shows what the number would give if it was meant in degrees: a ratio entered
        // as 30 is answered with tan(30*pi/180) = 0.57735.
        std::cerr << "WARNING: " << plural(steep.size(), "contact ", "contacts ") << listed(steep)
                  << plural(steep.size(), " has", " have") << " a friction ratio above 1 (" << steepest
                  << plural(steep.size(), "", " for the first") << "): the ratio is the tangent of the friction angle, and above 1 the angle is "
                     "above 45 degrees, which few interfaces reach. Were "
                  << steepest << " an angle in degrees, the ratio would be tan(" << steepest << "*pi/180) = "
                  << std::tan(steepest * M_PI / 180.0) << "; give the tangent of the friction angle." << std::endl;
    }
    std::vector<int> loose;
    for (const auto& [tag, tolerance] : contacts.loose) loose.push_back(tag);
    loose = firstTold(Tolerance, loose);
    if (!loose.empty()) {
        const double tolerance = contacts.loose.front().second;
        // The angle quoted is the one whose cosine is 1 - tolerance: 0.2 gives acos(0.8), about 37
        // degrees. The cosine is held at -1 or above, so a tolerance of 2 or more gives 180
        // degrees instead of NaN.
        std::cerr << "WARNING: " << plural(loose.size(), "pairing container ", "pairing containers ")
                  << listed(loose) << plural(loose.size(), " takes", " take")
                  << " a surface_vector_relative_tolerance above 0.1 (" << tolerance
                  << plural(loose.size(), "", " for the first") << "): faces pair when their areas differ by up to that fraction and their normals "
                     "by up to "
                  << std::acos(std::max(-1.0, 1.0 - tolerance)) * 180.0 / M_PI
                  << " degrees, so faces that do not meet may pair; the tolerance is a fraction (0.01 for 1 %)."
                  << std::endl;
    }
    pressed = firstTold(StartForce, pressed);
    if (!pressed.empty()) {
        std::cerr << "WARNING: " << plural(pressed.size(), "contact ", "contacts ") << listed(pressed)
                  << plural(pressed.size(), " starts", " start")
                  << " closed with a force: the nodes overlap along the normal where the contact was made, and it "
                     "pushes them apart from the first step ("
                  << plural(pressed.size(), "", "the most: ") << "contact " << largestAt << " with " << largest
                  << " N). Make the two nodes of a contact meet (coincident nodes start at rest), or put node 2 "
                     "on the side the normal points to for a gap."
                  << std::endl;
    }
}

} // namespace

bool refused_for_contacts(const char* command)
{
    Contacts contacts = gather(theDomain);
    if (contacts.layouts.empty() && contacts.unpaired.empty())
        return false;
    // Comes before the checks that refuse, so the warnings appear even when the run is then
    // refused. They are marked as told at that point and do not return when the run is asked for
    // again.
    warnOfConstants(contacts);
    // Each check below sets this and goes on, so one attempt reports all three kinds of error.
    bool refused = false;
    std::vector<int> bare;
    // Written as "not above zero" so that a NaN area is caught as well as a zero or negative one.
    for (const ContactLayout& c : contacts.layouts)
        if (c.perArea && !(c.area > 0.0))
            bare.push_back(c.tag);
    if (!bare.empty()) {
        // The search always finds an entry, because bare was filled from these same layouts.
        const ContactLayout& first = *std::find_if(contacts.layouts.begin(), contacts.layouts.end(),
                                                   [&](const ContactLayout& c) { return c.tag == bare.front(); });
        std::cerr << "Error: (" << command << ") stress-based " << plural(bare.size(), "contact ", "contacts ")
                  << listed(bare) << plural(bare.size(), " has", " have")
                  << " no contact area: no brick face at node " << first.node1 << " looks along the normal "
                  << vectorText(first.normal) << ", and none at node " << first.node2
                  << " looks against it, so the stresses act on no area and the contact carries nothing. A "
                     "stress-based contact takes its area from the bricks it joins: a brick face at node 1 whose "
                     "outward normal is the contact's normal, or one at node 2 whose outward normal is its "
                     "opposite. Nothing is run."
                  << std::endl;
        refused = true;
    }
    if (!contacts.unpaired.empty()) {
        std::string nodes;
        // The nodes are an addition to the message: if the element is not found or has fewer than
        // two nodes, the text goes out without them.
        if (Element* first = theDomain.getElement(contacts.unpaired.front())) {
            const ID& ends = first->getExternalNodes();
            if (ends.size() >= 2)
                nodes = std::string(contacts.unpaired.size() == 1 ? " (on nodes " : " (the first on nodes ") +
                        std::to_string(ends(0)) + " and " + std::to_string(ends(1)) + ")";
        }
        std::cerr << "Error: (" << command << ") "
                  << plural(contacts.unpaired.size(), "pairing container ", "pairing containers ")
                  << listed(contacts.unpaired) << " found no pair of brick faces at "
                  << plural(contacts.unpaired.size(), "its", "their")
                  << " nodes that look at each other" << nodes
                  << ", so nothing was made to carry the interface; a container needs a brick face at each of its two nodes, "
                     "the faces facing each other with equal areas within its tolerance, and node 1 on the outer "
                     "side of node 2's face (give it two nodes where the bodies meet: coincident nodes, or nodes "
                     "across a gap, not faces turned away from each other). Nothing is run."
                  << std::endl;
        refused = true;
    }
    std::vector<int> reversed;
    std::string why;
    for (const ContactLayout& c : contacts.layouts) {
        // Node 2's bricks belong ahead of the plane and node 1's behind it. One brick on the right
        // side is enough to pass, so a node inside a body, with bricks on both sides, is not
        // reported. With normal (0, 0, 1) and a single brick at node 2 centred 0.5 below it, ahead
        // is 0 and behind is 1, and the contact is reversed.
        const Side two = sideAt(theDomain, c.node2, c.normal);
        const Side one = sideAt(theDomain, c.node1, c.normal);
        std::ostringstream text;
        // Having bricks with none ahead means at least one is behind, so firstBehind holds a real
        // tag here; the same reasoning covers firstAhead in the next branch.
        if (two.hasBricks() && two.ahead == 0)
            text << "brick " << two.firstBehind << " at node " << c.node2 << " lies behind it";
        else if (one.hasBricks() && one.behind == 0)
            text << "brick " << one.firstAhead << " at node " << c.node1 << " lies ahead of it";
        else
            continue;
        // Only the first reversed contact is explained in detail; the others are just listed by
        // tag.
        if (reversed.empty()) {
            const double back[3] = {-c.normal[0], -c.normal[1], -c.normal[2]};
            why = " (the first: its normal " + vectorText(c.normal) + " from node " + std::to_string(c.node1) +
                  " to node " + std::to_string(c.node2) + ", where " + text.str() + "; contact_plane_vector = " +
                  vectorText(back) + " or the nodes given the other way round mend it)";
        }
        reversed.push_back(c.tag);
    }
    if (!reversed.empty()) {
        std::cerr << "Error: (" << command << ") the normal of " << plural(reversed.size(), "contact ", "contacts ")
                  << listed(reversed) << " points the wrong way" << why
                  << ": a contact's normal points from the body of its node 1 into the body of its node 2, and "
                     "its gap opens as node 2 moves along the normal; pointing the other way, the contact opens "
                     "as the bodies press on each other and they pass through each other. Nothing is run."
                  << std::endl;
        refused = true;
    }
    return refused;
}

void warn_of_contacts_opened_through()
{
    std::vector<ContactLayout> layouts;
    for (Element* element : theDomain.elementsInOrder())
        if (auto* contact = dynamic_cast<ContactWatch*>(element)) {
            // The test repeats until some contact has added a layout, but the lists are formed
            // only while they are out of date. They must be ready before sideAt is called below.
            if (layouts.empty() && !theDomain.elementsSharedPerNodeCurrent())
                theDomain.formElementsSharedPerNode();
            contact->layout(layouts);
        }
    std::vector<int> opened;
    double gap = 0.0, length = 0.0;
    for (const ContactLayout& c : layouts) {
        if (!c.opens || !(c.gap > 0.0))
            continue;
        // The shorter length of the two nodes decides. It is infinite when neither node has an
        // element to measure, and such a contact is never reported.
        const double beside = std::min(sideAt(theDomain, c.node1, c.normal).length,
                                       sideAt(theDomain, c.node2, c.normal).length);
        // The length runs to the farthest node of the element, so it is a brick's diagonal, not
        // its edge: beside unit cubes a gap of 1.5 passes and a gap of 2 is reported, the limit
        // being 1.732.
        if (!(c.gap > beside))
            continue;
        if (opened.empty()) {
            gap = c.gap;
            length = beside;
        }
        opened.push_back(c.tag);
    }
    opened = firstTold(Opened, opened);
    if (opened.empty())
        return;
    std::cerr << "WARNING: " << plural(opened.size(), "contact ", "contacts ") << listed(opened)
              << plural(opened.size(), " has", " have") << " opened by more than the elements beside "
              << plural(opened.size(), "its", "their") << " nodes are long (" << plural(opened.size(), "", "the first ") << "by " << gap
              << " m, its elements " << length
              << " m long): the bodies it was to hold apart have passed through each other, or its normal points "
                 "the wrong way (from node 1's body into node 2's is right). Check the contact's normal and the "
                 "order of its nodes."
              << std::endl;
}
