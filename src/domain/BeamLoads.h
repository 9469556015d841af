#ifndef VESK_DOMAIN_BEAMLOADS_H
#define VESK_DOMAIN_BEAMLOADS_H

#include <array>

#include "domain/ElementalLoad.h"
#include "numerics/Vector.h"

// Reference loads on beam elements in the element's local axes. getData
// hands out the values in a vector shared by every load of the class (valid
// until the next getData of that class); the element applies the factor.
class BeamLoad : public ElementalLoad {
public:
    const Vector& getData(int& type, double loadFactor) override;
    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r) override;

protected:
    // values: transverse y, transverse z, axial x, then (point load) position.
    BeamLoad(int tag, int classTag, const ID& elementTags, const char* name, Vector& shared,
             std::array<double, 4> values);
    BeamLoad(int classTag, const char* name, Vector& shared);

private:
    const char* name;
    Vector& data;
    std::array<double, 4> values{};
};

// Uniform load per unit length: wy, wz (transverse), wx (axial).
class Beam3dUniformLoad : public BeamLoad {
public:
    static const int classTag;

    Beam3dUniformLoad(int tag, double wy, double wz, double wx, const ID& elementTags);
    Beam3dUniformLoad();

private:
    static Vector data;
};

// Point load Py, Pz (transverse), Px (axial) at the fraction x of the
// element's length. Note the argument order: the position comes third.
class Beam3dPointLoad : public BeamLoad {
public:
    static const int classTag;

    Beam3dPointLoad(int tag, double Py, double Pz, double x, const ID& elementTags, double Px);
    Beam3dPointLoad();

private:
    static Vector data;
};

#endif
