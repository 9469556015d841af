#pragma once
// The records of the solid-fluid interface: solid interface nodes and faces
// (VESKNode, VESKSurface), fluid mesh points, faces and cells (FoamNode,
// FoamSurface, FoamCell). Plain values; the coupler SSFI owns them.
//
// The constructors from file tokens take one line of an interface file split
// on blanks; the coupler's reader checks the number of tokens and that every
// node a face names exists before it calls them (a short token list throws
// std::out_of_range here instead of being read past).
#include <map>
#include <string>
#include <vector>

#include "numerics/Vector.h"

// What a solid node and a fluid point have in common: id, coordinates,
// pressure, displacement and velocity.
class InterfacePoint
{
public:
    InterfacePoint() = default;
    explicit InterfacePoint(int id) : nodeId(id) {}
    // id from token 0, x, y, z from tokens 1 to 3; further tokens ignored.
    explicit InterfacePoint(const std::vector<std::string>& tokens);

    void setNodeId(int id) { nodeId = id; }
    int getNodeId() const { return nodeId; }
    void setNodeCoord(const std::vector<double>& c) { nodeCoord = c; }
    std::vector<double> getNodeCoord() const { return nodeCoord; }
    const std::vector<double>& coord() const { return nodeCoord; }
    void setNodePressure(double p) { nodePressure = p; }
    double getNodePressure() const { return nodePressure; }
    void setNodeDisp(const std::vector<double>& d) { nodeDisp = d; }
    std::vector<double> getNodeDisp() const { return nodeDisp; }
    const std::vector<double>& disp() const { return nodeDisp; }
    void setNodeVel(const std::vector<double>& v) { nodeVel = v; }
    std::vector<double> getNodeVel() const { return nodeVel; }
    // Components 0, 1 and 2 of a Vector (a shorter one gives its range
    // message and the shared invalid entry for the missing ones).
    void setNodeDisp(const Vector& d) { nodeDisp = first3(d); }
    void setNodeVel(const Vector& v) { nodeVel = first3(v); }

    static std::vector<double> first3(const Vector& v) { return {v(0), v(1), v(2)}; }

protected:
    int nodeId = 0;
    std::vector<double> nodeCoord;
    double nodePressure = 0.0;
    std::vector<double> nodeDisp;
    std::vector<double> nodeVel;
};

class VESKNode : public InterfacePoint
{
public:
    using InterfacePoint::InterfacePoint;
    using InterfacePoint::setNodeDisp;

    void setInitialNodeDisp(const Vector& d) { initialNodeDisp = d; }
    const Vector& getInitialNodeDisp() const { return initialNodeDisp; }
    // Views of the first three stored components (zeros when not set); valid
    // while the list is not set again.
    Vector getNodeDispinVec() { return view(nodeDisp); }
    Vector getNodeVelinVec() { return view(nodeVel); }
    void printNode() const;

private:
    static Vector view(std::vector<double>& v)
    {
        if (v.size() < 3) v.resize(3, 0.0);
        return Vector(v.data(), 3);
    }
    Vector initialNodeDisp;
};

class FoamNode : public InterfacePoint
{
public:
    using InterfacePoint::InterfacePoint;
    using InterfacePoint::setNodeDisp;
    void setNodeDisp(const Vector* d) { nodeDisp = first3(*d); }
    void printNode() const;
};

class VESKSurface
{
public:
    VESKSurface() = default;
    explicit VESKSurface(int id) : surfaceId(id) {}
    explicit VESKSurface(const std::vector<int>& nodeTags) : surfaceNodeId(nodeTags) {}
    // Face number, element tag, then the node tags (the first four the corners).
    VESKSurface(const std::vector<std::string>& tokens, const std::map<int, VESKNode*>& nodes);

    void setSurfaceId(int id) { surfaceId = id; }
    int getSurfaceId() const { return surfaceId; }
    void setSurfaceNodeId(const std::vector<int>& ids) { surfaceNodeId = ids; }
    std::vector<int> getSurfaceNodeId() const { return surfaceNodeId; }
    int getNumSurfaceNode() const { return static_cast<int>(surfaceNodeId.size()); }
    void setElementID(int id) { elementID = id; }
    int getElementID() const { return elementID; }
    void setSurfaceVerticeId();
    std::vector<int> getSurfaceVerticeId() const { return surfaceVerticeId; }
    const std::vector<int>& vertices() const { return surfaceVerticeId; }
    // Corner coordinates from the node map; a corner missing from the map
    // adds nothing.
    void setVESKVerticeCoord(const std::map<int, VESKNode*>& nodes);
    std::vector<std::vector<double>> getVESKVerticeCoord() const { return VESKVerticeCoord; }
    void setLimit();
    std::vector<double> getLimit() const { return limit; }
    const std::vector<double>& box() const { return limit; }
    bool Is_foam_node_inside(const std::vector<double>& p) const;
    void printSurface() const;

    static constexpr double boxTolerance = 0.001;

private:
    int surfaceId = 0;
    std::vector<int> surfaceNodeId;
    std::vector<int> surfaceVerticeId;
    std::vector<std::vector<double>> VESKVerticeCoord;
    std::vector<double> limit;
    int elementID = 0;
};

class FoamSurface
{
public:
    FoamSurface() = default;
    explicit FoamSurface(int id) : surfaceId(id) {}
    explicit FoamSurface(const std::vector<int>& pointIds) : surfaceNodeId(pointIds) {}
    FoamSurface(int id, const std::vector<int>& pointIds, const std::map<int, FoamNode*>& points);
    // Face number, then the point numbers.
    FoamSurface(const std::vector<std::string>& tokens, const std::map<int, FoamNode*>& points);

    void setSurfaceId(int id) { surfaceId = id; }
    int getSurfaceId() const { return surfaceId; }
    void setSurfaceNodeId(const std::vector<int>& ids) { surfaceNodeId = ids; }
    std::vector<int> getSurfaceNodeId() const { return surfaceNodeId; }
    const std::vector<int>& points() const { return surfaceNodeId; }
    int getNumSurfaceNode() const { return static_cast<int>(surfaceNodeId.size()); }
    void setSurfacePressure(double p) { surfacePressure = p; }
    double getSurfacePressure() const { return surfacePressure; }
    void setSurfaceVel(const std::vector<double>& v) { surfaceVel = v; }
    void setSurfaceVel(const Vector* v) { surfaceVel = InterfacePoint::first3(*v); }
    std::vector<double> getSurfaceVel() const { return surfaceVel; }
    void setSurfaceCenterCoord(const std::map<int, FoamNode*>& points);
    std::vector<double> getSurfaceCenterCoord() const { return surfaceCenterCoord; }
    const std::vector<double>& centre() const { return surfaceCenterCoord; }
    bool IsFoamNodeContained(int pointId) const;
    void printSurface() const;

private:
    int surfaceId = 0;
    std::vector<int> surfaceNodeId;
    double surfacePressure = 0.0;
    std::vector<double> surfaceVel;
    std::vector<double> surfaceCenterCoord;
};

class FoamCell
{
public:
    FoamCell() = default;
    explicit FoamCell(int id) : cellID(id) {}
    void setCellID(int id) { cellID = id; }
    int getCellID() const { return cellID; }
    void setAlpha(double a) { alpha = a; }
    double getAlpha() const { return alpha; }
    void setAlpha0(double a) { alpha0 = a; }
    double getAlpha0() const { return alpha0; }
    void setV(double v) { V = v; }
    double getV() const { return V; }
    void updateV(double v)
    {
        previousV = V;
        V = v;
    }
    // The fraction read last, rescaled so that the water volume of the
    // previous cell volume stays; a cell of no volume keeps that fraction.
    void updateAlpha() { alpha = V != 0.0 ? alpha0 * previousV / V : alpha0; }
    double getFluidVolume() const { return V * alpha; }

private:
    double alpha = 0.0;
    double alpha0 = 0.0;
    int cellID = 0;
    double V = 0.0;
    double previousV = 0.0;
};
