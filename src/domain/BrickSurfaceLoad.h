#ifndef VESK_DOMAIN_BRICKSURFACELOAD_H
#define VESK_DOMAIN_BRICKSURFACELOAD_H

#include <array>

#include "domain/ElementalLoad.h"
#include "numerics/Vector.h"

// A normal pressure on one face of a brick (4, 8 or 9 face nodes). getData
// hands the element the face node tags followed by one value per face node,
// in a vector shared by every load of the class with the same face size.
class BrickFaceLoad : public ElementalLoad {
public:
    // The three vectors (8, 16 and 18 entries) that the loads of one class share.
    using SharedData = std::array<Vector, 3>;

    int getFaceSize() const { return faceSize; }
    const std::array<int, 9>& getFaceNodes() const { return nodeTags; }
    const std::array<double, 9>& getFaceValues() const { return values; }

protected:
    BrickFaceLoad(int tag, int classTag, const ID& elementTags, int faceSize, const int* nodes,
                  const double* values, SharedData& shared);
    explicit BrickFaceLoad(int classTag);

    // Fills the shared vector with the node tags and the given per-node values.
    const Vector& fill(const double* nodeValues);

    // Record of a face load: the elemental-load part, an ID of the 9 node
    // tags, a Vector of the 9 values, then an ID of 1 with the face size (4, 8
    // or 9), which picks the shared vector when the load is read back.
    void recordFace(RecordIO& r, const char* name, SharedData& sharedData);
    void printHeader(std::ostream& s, const char* name);

    std::array<int, 9> nodeTags{};
    std::array<double, 9> values{};
    int faceSize = 0;
    Vector* data = nullptr;
    static Vector noData;
};

class BrickSurfaceLoad : public BrickFaceLoad {
public:
    static const int classTag;

    BrickSurfaceLoad(int tag, const ID& elementTags, int n1, int n2, int n3, int n4, double p1,
                     double p2, double p3, double p4);
    BrickSurfaceLoad(int tag, const ID& elementTags, int n1, int n2, int n3, int n4, int n5, int n6,
                     int n7, int n8, double p1, double p2, double p3, double p4, double p5,
                     double p6, double p7, double p8);
    BrickSurfaceLoad(int tag, const ID& elementTags, int n1, int n2, int n3, int n4, int n5, int n6,
                     int n7, int n8, int n9, double p1, double p2, double p3, double p4, double p5,
                     double p6, double p7, double p8, double p9);
    BrickSurfaceLoad();

    const Vector& getData(int& type, double loadFactor) override;
    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r) override;

private:
    static SharedData shared;
};

// The same face load with the pressure at each face node read from a coupled
// contact element (values hold the contact element tags).
class BrickSurfaceLoad_from_Contact_Pore_Pressure : public BrickFaceLoad {
public:
    static const int classTag;

    BrickSurfaceLoad_from_Contact_Pore_Pressure(int tag, const ID& elementTags, int n1, int n2,
                                                int n3, int n4, double e1, double e2, double e3,
                                                double e4);
    BrickSurfaceLoad_from_Contact_Pore_Pressure(int tag, const ID& elementTags, int n1, int n2,
                                                int n3, int n4, int n5, int n6, int n7, int n8,
                                                double e1, double e2, double e3, double e4,
                                                double e5, double e6, double e7, double e8);
    BrickSurfaceLoad_from_Contact_Pore_Pressure(int tag, const ID& elementTags, int n1, int n2,
                                                int n3, int n4, int n5, int n6, int n7, int n8,
                                                int n9, double e1, double e2, double e3, double e4,
                                                double e5, double e6, double e7, double e8,
                                                double e9);
    BrickSurfaceLoad_from_Contact_Pore_Pressure();

    const Vector& getData(int& type, double loadFactor) override;
    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r) override;

private:
    static SharedData shared;
};

#endif
