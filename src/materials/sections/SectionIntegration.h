#ifndef VESK_MATERIALS_SECTIONS_SECTIONINTEGRATION_H
#define VESK_MATERIALS_SECTIONS_SECTIONINTEGRATION_H

// A source of fibre points for a fibre section: n locations (y, z) and n
// weights, used as the fibres' areas. No rule of this kind exists yet; a
// section that owns one asks it for its points at every state update.
class SectionIntegration {
public:
    virtual ~SectionIntegration() = default;
    // A new object of the same kind, owned by the caller, or null.
    virtual SectionIntegration* getCopy() = 0;
    virtual void fillFiberLocations(int n, double* y, double* z) = 0;
    virtual void fillFiberWeights(int n, double* weights) = 0;
};

#endif
