#ifndef VESK_TESTS_MATERIALS_SECTIONS_FIBRESECTIONS_H
#define VESK_TESTS_MATERIALS_SECTIONS_FIBRESECTIONS_H

#include <memory>
#include <vector>

#include "materials/sections/UniaxialFiber3d.h"

// Fibres made in a test and handed to a section (which copies them).
struct FibreList {
    std::vector<std::unique_ptr<UniaxialFiber3d>> fibres;
    std::vector<Fiber*> pointers;

    void add(UniaxialMaterial& material, double area, double y, double z) {
        Vector p(2);
        p(0) = y;
        p(1) = z;
        fibres.push_back(std::make_unique<UniaxialFiber3d>(static_cast<int>(fibres.size()), material, area, p));
        pointers.push_back(fibres.back().get());
    }
    // A b x h rectangle centred at (yc, zc), h along y cut into n cells and b
    // along z into m, one fibre at each cell's centre.
    void rectangle(UniaxialMaterial& material, double b, double h, int n, int m, double yc = 0.0, double zc = 0.0) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                add(material, b * h / (n * m), yc - h / 2 + (i + 0.5) * h / n, zc - b / 2 + (j + 0.5) * b / m);
    }
    int size() const { return static_cast<int>(fibres.size()); }
    Fiber** data() { return pointers.data(); }
};

inline Vector vec(std::initializer_list<double> values) {
    Vector v(static_cast<int>(values.size()));
    int i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

#endif
