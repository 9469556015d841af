#ifndef VESK_MATERIALS_SECTIONS_ELASTICSHEARSECTION3D_H
#define VESK_MATERIALS_SECTIONS_ELASTICSHEARSECTION3D_H

#include "materials/sections/DiagonalElasticSection.h"

// The linear elastic section of a three-dimensional beam with shear
// deformation: six resultants (axial force, moment about z, shear along y,
// moment about y, shear along z, torque), the two shears with the stiffness
// G A alpha; the committed deformation and strain energy of every elastic
// section. The full constructor replaces
// each of E, A, Iz, Iy, G and J that is not positive by 1.0, with a message.
class ElasticShearSection3d : public DiagonalElasticSection<ElasticShearSection3d, 6> {
public:
    static const int classTag;
    static constexpr int codes[6] = {SectionCode::P,  SectionCode::MZ, SectionCode::VY,
                                     SectionCode::MY, SectionCode::VZ, SectionCode::T};
    static constexpr const char* name = "ElasticShearSection3d";
    static constexpr const char* sendFailure = "ElasticShearSection3d::sendSelf -- failed to send data\n";
    static constexpr const char* receiveFailure = "ElasticShearSection3d::receiveSelf -- failed to receive data\n";

    ElasticShearSection3d(int tag, double E, double A, double Iz, double Iy, double G, double J, double alpha);
    ElasticShearSection3d();

    SectionForceDeformation* getCopy() override;

    void stiffnesses(double (&k)[6]) const;
    double area() const { return A; }
    void record(RecordIO& r);
    void printConstants(std::ostream& s) const;

private:
    double E = 0.0, A = 0.0, Iz = 0.0, Iy = 0.0, G = 0.0, J = 0.0, alpha = 0.0;
};

#endif
