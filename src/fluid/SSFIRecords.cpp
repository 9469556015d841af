/*
 * Turns the tokens of interface file lines into points and faces and derives the geometry of each
 * face. A solid face gets the bounding box of its corners, a fluid face the mean of its points.
 * For a solid face the steps depend on each other in order: corner tags, corner coordinates, then
 * the box. Coordinates are copied out of the node map, so a node moved later changes neither box
 * nor centre until the setters run again.
 */
#include "fluid/SSFIRecords.h"

#include <algorithm>
#include <iostream>

InterfacePoint::InterfacePoint(const std::vector<std::string>& tokens)
    : nodeId(std::stoi(tokens.at(0))),
      nodeCoord{std::stod(tokens.at(1)), std::stod(tokens.at(2)), std::stod(tokens.at(3))}
{
}

namespace {
// Gives 0.0 for a component that is not stored, so a node can be printed before its coordinates or
// displacement are set.
double component(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }
} // namespace

void VESKNode::printNode() const
{
    std::cout << "VESK node No: " << nodeId << " at (" << component(nodeCoord, 0) << ", " << component(nodeCoord, 1)
              << ", " << component(nodeCoord, 2) << "), nodal pressure is " << nodePressure << " Pa\n";
}

void FoamNode::printNode() const
{
    std::cout << "Foam node No: " << nodeId << " at (" << component(nodeCoord, 0) << ", " << component(nodeCoord, 1)
              << ", " << component(nodeCoord, 2) << ") with displacement (" << component(nodeDisp, 0) << "m, "
              << component(nodeDisp, 1) << "m, " << component(nodeDisp, 2) << "m)" << std::endl;
}

VESKSurface::VESKSurface(const std::vector<std::string>& tokens, const std::map<int, VESKNode*>& nodes)
    : surfaceId(std::stoi(tokens.at(0))), elementID(std::stoi(tokens.at(1)))
{
    // Tokens 0 and 1 are taken by face and element, so the tokens 7 12 1 2 3 4 give face 7 of
    // element 12 with nodes 1 to 4.
    for (std::size_t i = 2; i < tokens.size(); ++i) surfaceNodeId.push_back(std::stoi(tokens[i]));
    setSurfaceVerticeId();
    setVESKVerticeCoord(nodes);
    setLimit();
}

void VESKSurface::setSurfaceVerticeId()
{
    // Nodes after the fourth stay in surfaceNodeId but have no part in the box; the minimum keeps
    // the range valid for a face of three nodes or fewer.
    surfaceVerticeId.assign(surfaceNodeId.begin(), surfaceNodeId.begin() + std::min<std::size_t>(4, surfaceNodeId.size()));
}

void VESKSurface::setVESKVerticeCoord(const std::map<int, VESKNode*>& nodes)
{
    VESKVerticeCoord.clear();
    for (int tag : surfaceVerticeId) {
        auto it = nodes.find(tag);
        if (it != nodes.end()) VESKVerticeCoord.push_back(it->second->getNodeCoord());
    }
}

void VESKSurface::setLimit()
{
    // An old box must not survive when no corner was found: the empty list makes
    // Is_foam_node_inside answer false.
    limit.clear();
    if (VESKVerticeCoord.empty()) return;
    double hi[3], lo[3];
    // Starting from a real corner, not from zero, keeps the origin out of a box that lies away
    // from it.
    for (int a = 0; a < 3; ++a) hi[a] = lo[a] = VESKVerticeCoord[0].at(a);
    for (const auto& c : VESKVerticeCoord)
        for (int a = 0; a < 3; ++a) {
            if (c.at(a) > hi[a]) hi[a] = c[a];
            if (c.at(a) < lo[a]) lo[a] = c[a];
        }
    // Stored as maximum then minimum for x, y and z. Corners (0,0,0), (1,0,0), (1,2,0) and (0,2,0)
    // give {1, 0, 2, 0, 0, 0}, the order Is_foam_node_inside indexes.
    limit = {hi[0], lo[0], hi[1], lo[1], hi[2], lo[2]};
}

bool VESKSurface::Is_foam_node_inside(const std::vector<double>& p) const
{
    if (limit.size() != 6 || p.size() < 3) return false;
    // A flat face along an axis has a box of no thickness, so the tolerance is what lets a point
    // at z = 0.0005 count as inside a face at z = 0.
    const double t = boxTolerance;
    // Each comparison fails for a coordinate that is not a number.
    return p[0] >= limit[1] - t && p[0] <= limit[0] + t && p[1] <= limit[2] + t && p[1] >= limit[3] - t &&
           p[2] <= limit[4] + t && p[2] >= limit[5] - t;
}

void VESKSurface::printSurface() const
{
    std::cout << "VESK surface No: " << surfaceId << " belongs to element No:" << elementID << " with nodes (";
    for (std::size_t i = 0; i < surfaceNodeId.size(); ++i) std::cout << (i ? ", " : "") << surfaceNodeId[i];
    std::cout << ") \n";
}

FoamSurface::FoamSurface(int id, const std::vector<int>& pointIds, const std::map<int, FoamNode*>& points)
    : surfaceId(id), surfaceNodeId(pointIds)
{
    setSurfaceCenterCoord(points);
}

FoamSurface::FoamSurface(const std::vector<std::string>& tokens, const std::map<int, FoamNode*>& points)
    : surfaceId(std::stoi(tokens.at(0)))
{
    for (std::size_t i = 1; i < tokens.size(); ++i) surfaceNodeId.push_back(std::stoi(tokens[i]));
    setSurfaceCenterCoord(points);
}

void FoamSurface::setSurfaceCenterCoord(const std::map<int, FoamNode*>& points)
{
    // Sums start from zero on each call, so a repeated call does not add to the old centre. Points
    // (0,0,0), (2,0,0), (2,2,0) and (0,2,0) sum to (4,4,0) and give (1,1,0).
    surfaceCenterCoord.assign(3, 0.0);
    for (int id : surfaceNodeId) {
        auto it = points.find(id);
        if (it == points.end()) continue;
        const auto& c = it->second->coord();
        for (int a = 0; a < 3; ++a) surfaceCenterCoord[a] += c.at(a);
    }
    for (double& c : surfaceCenterCoord) c /= static_cast<double>(surfaceNodeId.size());
}

bool FoamSurface::IsFoamNodeContained(int pointId) const
{
    for (int id : surfaceNodeId)
        if (id == pointId) return true;
    return false;
}

void FoamSurface::printSurface() const
{
    std::cout << "Foam surface No: " << surfaceId << " with nodes (";
    for (std::size_t i = 0; i < surfaceNodeId.size(); ++i) std::cout << (i ? ", " : "") << surfaceNodeId[i];
    std::cout << ")" << " surface center at (" << component(surfaceCenterCoord, 0) << ", "
              << component(surfaceCenterCoord, 1) << ", " << component(surfaceCenterCoord, 2)
              << "). Surface pressure is " << surfacePressure << " Pa\n";
}
