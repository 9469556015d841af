#ifndef VESK_MATERIALS_SECTIONS_ELASTICSECTION3D_H
#define VESK_MATERIALS_SECTIONS_ELASTICSECTION3D_H

#include "materials/sections/DiagonalElasticSection.h"

// The linear elastic section of a three-dimensional beam without shear
// deformation: axial force E A e0, moments E Iz e1 and E Iy e2, torque
// G J e3, and the committed deformation and strain energy of every elastic
// section. The constants are taken as given (the command refuses those that
// are not positive).
class ElasticSection3d : public DiagonalElasticSection<ElasticSection3d, 4> {
public:
    static const int classTag;
    static constexpr int codes[4] = {SectionCode::P, SectionCode::MZ, SectionCode::MY, SectionCode::T};
    static constexpr const char* name = "ElasticSection3d";
    static constexpr const char* sendFailure = "ElasticSection3d::sendSelf -- failed to send data\n";
    static constexpr const char* receiveFailure = "ElasticSection3d::receiveSelf -- failed to receive data\n";

    ElasticSection3d(int tag, double E, double A, double Iz, double Iy, double G, double J);
    ElasticSection3d();

    SectionForceDeformation* getCopy() override;

    void stiffnesses(double (&k)[4]) const;
    double area() const { return A; }
    // One Vector: tag, E, A, Iz, Iy, G, J, the committed deformation (4).
    // Files written before the section kept its committed deformation hold
    // the first seven alone.
    void record(RecordIO& r);
    void printConstants(std::ostream& s) const;

private:
    double E = 0.0, A = 0.0, Iz = 0.0, Iy = 0.0, G = 0.0, J = 0.0;
};

#endif
